#ifndef WINDOWJOB_H
#define WINDOWJOB_H

// A document job a window starts (a PDF join, an OFD package) runs on a
// thread of its own while the window goes on answering, and the program's
// close stops it at its next step instead of waiting behind it.
//
// The caller (on the UI thread) hands the work to run(), which returns once
// the work has ended: Done when it ran to its end, Stopped when the close
// came meanwhile. The work asks its stop check between steps and, told to
// stop, ends as failed with nothing of its own left behind. After Stopped the
// caller shows nothing: the window is closing.

#include <functional>

namespace windowJob {

enum class Outcome { Done, Stopped };

using StopCheck = std::function<bool()>;

// Runs `work(stopped)` on a worker thread and waits for it in an event loop
// of the calling thread; an exception the work lets out ends it (logged) as
// if it had returned. A job started while a close is under way is not
// run at all (Stopped). A close that came as the work ended (its event still
// waiting) is taken in before run() returns, and also makes it Stopped: the
// caller opens no box that would keep a closing program alive.
Outcome run(const std::function<void(const StopCheck &stopped)> &work);

// The close: every job under way is told to stop, and its wait ends at once
// (run() then waits only for the work's next step). Until endClose(), a job
// that would start is not run.
void stopAll();
// The close is over (a window of a later run, as in tests, starts afresh).
void endClose();

// Whether a close is under way (stopAll() came, endClose() not yet).
bool closeUnderway();

// Whether a close came while the window's thread was busy: the events
// waiting are taken in first (a close among them runs), so that a box a busy
// path would open next is not opened for a closing window.
bool closeCameMeanwhile();

// Jobs waited for by run() at this moment.
int running();

} // namespace windowJob

#endif // WINDOWJOB_H
