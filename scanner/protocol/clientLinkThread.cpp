#include "clientLinkThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QWaitCondition>
#include <memory>

clientLinkThread::clientLinkThread(QObject *parent) : QThread(parent), receiver(new QObject)
{
    receiver->moveToThread(this);
}

clientLinkThread::~clientLinkThread()
{
    if (isRunning())
        finish(nullptr, -1);
    // The receiver is deleted by run() when the thread ran; otherwise here.
    delete receiver;
}

void clientLinkThread::call(const std::function<void()> &step)
{
    if (QThread::currentThread() == this || finishing || !isRunning()) {
        step();
        return;
    }
    struct Done
    {
        QMutex mutex;
        QWaitCondition condition;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    QEventLoop loop;
    QEventLoop *const waiting = &loop;
    QMetaObject::invokeMethod(
        receiver,
        [step, done, waiting] {
            step();
            // The quit is posted before the mark is set: once the caller sees
            // the mark its loop may be gone, and never before.
            QMetaObject::invokeMethod(waiting, "quit", Qt::QueuedConnection);
            QMutexLocker lock(&done->mutex);
            done->done = true;
            done->condition.wakeAll();
        },
        Qt::QueuedConnection);
    // The loop can end early (the application quitting ends every loop); the
    // step is waited for all the same.
    if (QCoreApplication::instance())
        loop.exec();
    QMutexLocker lock(&done->mutex);
    while (!done->done)
        done->condition.wait(&done->mutex);
}

bool clientLinkThread::finish(const std::function<void()> &lastStep, int waitMs)
{
    {
        QMutexLocker lock(&finishMutex);
        finalStep = lastStep;
        finishing = true;
    }
    if (!isRunning()) {
        if (lastStep)
            lastStep();
        return true;
    }
    quit();
    return waitMs < 0 ? wait() : wait(static_cast<unsigned long>(waitMs));
}

void clientLinkThread::run()
{
    exec();
    std::function<void()> last;
    {
        QMutexLocker lock(&finishMutex);
        last = finalStep;
    }
    if (last)
        last();
    delete receiver;
    receiver = nullptr;
}
