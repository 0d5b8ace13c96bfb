/*
 * Keeps weak pointers to threads left running at close and ends the process without waiting for
 * them. Only _exit is used, so static destructors never run, and temporaries and logs are dealt
 * with by hand first.
 */
#include "unfinishedThreads.h"

#include "common/appLogger.h"
#include "common/hiddenTemporaries.h"
#include "common/kivLog.h"

#include <QPointer>
#include <QThread>
#include <QVector>
#include <cstdio>
#include <unistd.h>

namespace {
QVector<QPointer<QThread>> &leftThreads()
{
    // A QPointer turns null once its thread deletes itself via deleteLater, so anyRunning skips
    // finished threads.
    static QVector<QPointer<QThread>> threads;
    return threads;
}
} // namespace

void unfinishedThreads::leave(QThread *thread)
{
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    leftThreads().append(thread);
}

bool unfinishedThreads::anyRunning()
{
    for (const QPointer<QThread> &thread : qAsConst(leftThreads())) {
        if (thread && thread->isRunning())
            return true;
    }
    return false;
}

void unfinishedThreads::endProcess(int status)
{
    KIV_LOG_INFO("a thread told to stop still runs: the process ends without it");
    hiddenTemporaries::removeAllNow();
    appLogger::flushAll();
    // std::fflush(nullptr) flushes every C stream, because _exit skips the normal flushing and
    // atexit handlers.
    std::fflush(nullptr);
    ::_exit(status);
}
