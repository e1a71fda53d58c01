/*
 * Defines the one stop flag that all users share.
 */
#include "exchange/stop_flag.h"

// Zero: no stop pending.
unsigned char g_stopRequested = 0;
