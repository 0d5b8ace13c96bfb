/*
 * Runs the blocking ping on the global thread pool while the caller spins a local event loop that
 * quits when the watcher reports the future finished.
 */
#include "poolPing.h"

#include "common/wekcommon.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace poolPing {

bool isPingOk(const QString &address)
{
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), &wekCommon::isPingOk, address));
    if (!watcher.isFinished())
        loop.exec();
    return watcher.result();
}

} // namespace poolPing
