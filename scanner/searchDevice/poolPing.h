#ifndef POOLPING_H
#define POOLPING_H

// The reachability test of an address typed or stored by the user, without
// freezing the window: the ping runs on the global thread pool while the
// calling (UI) thread waits in a local event loop, so windows keep painting.
// Callers ignore their own commands while the wait lasts.

#include <QString>

namespace poolPing {

// wekCommon::isPingOk(address), run on the pool; returns when it has ended.
bool isPingOk(const QString &address);

} // namespace poolPing

#endif // POOLPING_H
