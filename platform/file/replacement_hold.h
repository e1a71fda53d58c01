// Where signals are not the way a process is ended (Windows), the steps
// that must not be cut short are held by a lock that the code ending the
// process takes first: it then waits until they are done.
#pragma once

// Takes the hold for the calling thread; false for an inner one (the
// thread holds it already), which must not end it.
bool beginReplacementHold();
void endReplacementHold();

// Waits until no hold is in place and lets none begin again: for the one
// thread that ends the process. On a thread that holds it, returns at once.
void takeReplacementHoldForGood();
