#ifndef CLIENTLINKTHREAD_H
#define CLIENTLINKTHREAD_H

#include <QMutex>
#include <QThread>
#include <functional>

class QObject;

// A thread for the blocking steps of one long-lived device client. The
// caller (the UI thread) waits for each step in a local event loop, so the
// window keeps painting and queued signals keep arriving. All steps run on
// this one thread, in the order they were asked for: a client's socket must
// be used, and deleted, on the thread that made it.
class clientLinkThread : public QThread
{
public:
    explicit clientLinkThread(QObject *parent = nullptr);
    ~clientLinkThread() override;

    // Runs `step` on this thread and returns when it has run. In place when
    // called on this thread or once the thread has been finished.
    void call(const std::function<void()> &step);

    // Ends the thread after the steps asked for so far; `lastStep` runs on it
    // just before it ends. False when it did not end within waitMs.
    bool finish(const std::function<void()> &lastStep, int waitMs);

protected:
    void run() override;

private:
    QObject *receiver;
    QMutex finishMutex;
    std::function<void()> finalStep;
    bool finishing = false;
};

#endif // CLIENTLINKTHREAD_H
