#include "windowJob.h"

#include "common/kivLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QList>
#include <QtConcurrent>
#include <atomic>
#include <exception>
#include <memory>

namespace {

struct Waiting
{
    std::shared_ptr<std::atomic_bool> stop;
    QEventLoop *loop;
};

// Only the UI thread starts jobs and closes, so these need no lock.
QList<Waiting> &waits()
{
    static QList<Waiting> list;
    return list;
}

bool closing = false;
// Closes begun in this process: a close the caller's own event processing
// ran from start to end has already ended (closing is false again) by the
// time the caller looks, and still counts.
quint64 closesBegun = 0;

// Jobs have threads of their own: the global pool may be busy with a scan.
QThreadPool &jobPool()
{
    static QThreadPool pool;
    return pool;
}

} // namespace

windowJob::Outcome windowJob::run(const std::function<void(const StopCheck &stopped)> &work)
{
    if (closing) {
        KIV_LOG_INFO("job not started: the window is closing");
        return Outcome::Stopped;
    }
    const quint64 closesBefore = closesBegun;
    auto stop = std::make_shared<std::atomic_bool>(false);
    const StopCheck stopped = [stop] { return stop->load(); };
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(&jobPool(), [work, stopped] {
        // What the work did not catch ends it as failed (its results as they
        // were set before), never the program.
        try {
            work(stopped);
        } catch (const std::exception &e) {
            KIV_LOG_ERROR("job ended by an exception: {}", e.what());
        } catch (...) {
            KIV_LOG_ERROR("job ended by an exception");
        }
    }));
    waits().append({stop, &loop});
    if (!watcher.isFinished())
        loop.exec();
    // The loop also returns when the application quits: the close then
    // stops the work, which ends at its next step.
    if (!watcher.isFinished() && !stop->load()) {
        KIV_LOG_INFO("job told to stop: the event loop ended under it");
        stop->store(true);
    }
    watcher.waitForFinished();
    for (int i = 0; i < waits().size(); ++i) {
        if (waits().at(i).loop == &loop) {
            waits().removeAt(i);
            break;
        }
    }
    if (!stop->load() && !closing)
        QCoreApplication::processEvents();
    return stop->load() || closing || closesBegun != closesBefore ? Outcome::Stopped : Outcome::Done;
}

void windowJob::stopAll()
{
    closing = true;
    ++closesBegun;
    for (const Waiting &w : qAsConst(waits())) {
        KIV_LOG_INFO("job under way told to stop: the window closes");
        w.stop->store(true);
        w.loop->quit();
    }
}

void windowJob::endClose()
{
    closing = false;
}

bool windowJob::closeCameMeanwhile()
{
    const quint64 closesBefore = closesBegun;
    if (!closing)
        QCoreApplication::processEvents();
    return closing || closesBegun != closesBefore;
}

bool windowJob::closeUnderway()
{
    return closing;
}

int windowJob::running()
{
    return waits().size();
}
