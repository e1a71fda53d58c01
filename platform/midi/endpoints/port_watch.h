// A driver's watch of its ports: while it lives, it tells (through what it
// was made with) when the ports the driver lists may have changed. A driver
// whose system announces ports that come and go gives one; the others are
// listed again only when asked.
#pragma once

namespace kelvara::midi {

class PortWatch {
  public:
    virtual ~PortWatch() = default;  // tells nothing more once it returns
};

}  // namespace kelvara::midi
