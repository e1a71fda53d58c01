// Set by Stop, cleared by the retrieval run before its loop and tested after
// each program's pump. Stop's handler runs only inside that pump, on the
// run's own thread, so the flag needs no lock.
#pragma once

extern unsigned char g_stopRequested;
