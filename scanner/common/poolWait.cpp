#include "poolWait.h"

#include "common/kivLog.h"
#include "common/programClosing.h"
#include "common/wekcommon.h"

#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace poolWait {

namespace {
constexpr unsigned long kClosingStepMs = 10;
} // namespace

void untilDone(const std::atomic<bool> &done)
{
    QElapsedTimer step;
    while (!done.load(std::memory_order_acquire)) {
        // The program ends: the task stops at its next step (a ping is
        // stopped at once); no event is handled any more, so wait quietly
        // in short blocking steps for the task to let go of what it uses.
        if (programClosing::underway()) {
            QThread::msleep(kClosingStepMs);
            continue;
        }
        KIV_LOG_INFO("sleep wait ping finish ............");
        step.start();
        wekCommon::kivSleepMs(kStepMs);
        // While the application quits, event loops return at once; keep the
        // step's pace instead of spinning until the task ends.
        const qint64 spent = step.elapsed();
        if (spent < kStepMs / 2 && !done.load(std::memory_order_acquire))
            QThread::msleep(static_cast<unsigned long>(kStepMs - spent));
    }
}

void run(std::atomic<bool> &done, std::function<void()> task)
{
    done.store(false, std::memory_order_release);
    QtConcurrent::run(QThreadPool::globalInstance(), std::move(task));
    untilDone(done);
}

bool isPingOk(const QString &address)
{
    std::atomic<bool> done{false};
    bool answered = false;
    // The wait returns only once the task has set done, its last access to
    // these locals.
    run(done, [&done, &answered, address] {
        answered = wekCommon::isPingOk(address);
        done.store(true, std::memory_order_release);
    });
    return answered;
}

} // namespace poolWait
