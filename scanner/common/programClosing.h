#ifndef PROGRAMCLOSING_H
#define PROGRAMCLOSING_H

// Whether the program has decided to end (a close signal came). Once it
// has, every event loop of the UI thread returns at once, so a wait that
// loops on one would spin: the waits of the start-up (the device search,
// its pings and message boxes) look here and leave instead, and the work
// they wait for on other threads stops at its next step.

namespace programClosing {

// Marks the program as ending; from any thread, once for good.
void begin();

// True once begin() was called. Any thread.
bool underway();

} // namespace programClosing

#endif // PROGRAMCLOSING_H
