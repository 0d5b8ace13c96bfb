#ifndef UNFINISHEDTHREADS_H
#define UNFINISHEDTHREADS_H

// Threads the program's close does not wait for: a recogniser in a phase no
// stop request reaches (a large page's layout analysis takes seconds) is
// told to stop, writes nothing more, and is left running. The process then
// ends without it, and without the destructors of static objects, which
// such a thread may still be using.

class QThread;

namespace unfinishedThreads {

// Leaves the thread to the end of the process; it deletes itself should it
// finish before. UI thread.
void leave(QThread *thread);

// Whether a thread left so still runs. UI thread.
bool anyRunning();

// Ends the process with `status` now: the hidden temporaries still listed
// are removed and the log is flushed first.
[[noreturn]] void endProcess(int status);

} // namespace unfinishedThreads

#endif // UNFINISHEDTHREADS_H
