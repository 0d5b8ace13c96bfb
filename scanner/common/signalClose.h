#ifndef SIGNALCLOSE_H
#define SIGNALCLOSE_H

// SIGTERM, SIGINT and SIGHUP end a program the way its own close does,
// which a session's end, Ctrl-C and a closed terminal expect. The handler
// only writes the signal's number into a pipe; the main thread reads it in
// its event loop and runs the program's close there, where every object may
// be used. A second of these signals while the close runs ends the process
// at once, with exit status 128 + the signal, after removing the hidden
// temporaries still in hiddenTemporaries' table.

#include <functional>

class QObject;

namespace signalClose {

// Installs the handlers (once per process; false when the pipe or a handler
// cannot be set up). `close` runs at most once, on the thread that owns
// `context`, which must run an event loop.
bool install(QObject *context, std::function<void(int signal)> close);

// The first of the signals that came, 0 while none did.
int received();

// The exit status a program whose work a signal cut short reports: 128 + the
// signal, as a shell reports a process the signal ended.
int cutShortStatus();

} // namespace signalClose

#endif // SIGNALCLOSE_H
