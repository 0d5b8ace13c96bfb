#ifndef PUSHSCAN_EVENTWAIT_H
#define PUSHSCAN_EVENTWAIT_H

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// Runs this thread's event loop until `done` holds or the time is up; also
// delivers deferred deletes. Returns whether `done` held.
template <typename Pred>
bool waitUntil(Pred done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Keeps the event loop running for a while.
inline void runEventsFor(int ms)
{
    waitUntil([] { return false; }, ms);
}

#endif
