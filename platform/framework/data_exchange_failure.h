// Thrown by CDataExchange::Fail to end a data exchange pass after its first
// rejected field; UpdateData catches it. Internal to the framework.
#pragma once

namespace kelvara::framework {

struct DataExchangeFailure {};

}  // namespace kelvara::framework
