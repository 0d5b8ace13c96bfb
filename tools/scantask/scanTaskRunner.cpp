/*
 * Drives a protocolClient from a command-line tool and reports what happens as lines on standard
 * output. printControllerSignals attaches a printer to each signal. runScanTasks then runs the
 * scan call on the global thread pool as many times as asked, while this thread waits in a local
 * event loop so its timers and queued work still run. Handlers use direct connections, so lines
 * come from pool threads and from this thread alike, and printLine keeps them apart. Two further
 * handlers inside runScanTasks watch the pause and error signals to choose the next step.
 */
#include "scanTaskRunner.h"

#include "common/signalClose.h"
#include "protocol/protocolclient.h"

#include "kivmfpprotocol.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMutex>
#include <QTimer>
#include <QtConcurrent>
#include <atomic>
#include <cstdio>
#include <memory>

namespace {

// Held for each whole line, so lines written from pool threads and from the main thread never
// interleave.
QMutex printMutex;
// Exit code of a run in which a page could not be stored (2: bad usage).
constexpr int kStoreFailedExit = 1;

void printLine(const QString &line)
{
    QMutexLocker lock(&printMutex);
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Waits in a nested event loop rather than blocking, so this thread's timers and queued signals
// (such as the cancel timer) fire while the pool task runs. The watcher is connected before
// setFuture so its finished signal cannot be missed, and the loop is skipped when the future is
// already done.
template <typename Result>
Result waitFor(QFuture<Result> future)
{
    QFutureWatcher<Result> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.result();
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void printControllerSignals(protocolClient *c)
{
    // Direct connections: each signal is printed on the thread and at the
    // moment it is emitted.
    const auto direct = Qt::DirectConnection;
    QObject::connect(c, &protocolClient::sendDeviceType, c, [](QString model, int tray) {
        printLine(QStringLiteral("SIGNAL sendDeviceType(%1,%2)").arg(model).arg(tray));
    }, direct);
    QObject::connect(c, &protocolClient::sendScanTime, c, [](int size, QString start, QString end, qlonglong ms) {
        printLine(QStringLiteral("SIGNAL sendScanTime(%1,%2,%3,%4)").arg(size).arg(start, end).arg(ms));
    }, direct);
    // The handler deletes the state object it receives, after printing only whether it was null.
    QObject::connect(c, &protocolClient::sendScanStatus, c, [](KivMfpGetDeviceStateResult *kiv, bool restart) {
        printLine(QStringLiteral("SIGNAL sendScanStatus(%1,%2)")
                      .arg(kiv ? QStringLiteral("state") : QStringLiteral("null"), yesNo(restart)));
        delete kiv;
    }, direct);
    QObject::connect(c, &protocolClient::sendScanErrorCode, c, [](QString device, QString error) {
        printLine(QStringLiteral("SIGNAL sendScanErrorCode(%1,%2)").arg(device, error));
    }, direct);
    QObject::connect(c, &protocolClient::doStartGetScanStatus, c,
                     [] { printLine(QStringLiteral("SIGNAL doStartGetScanStatus()")); }, direct);
    QObject::connect(c, &protocolClient::doStopScanQueryThread, c,
                     [] { printLine(QStringLiteral("SIGNAL doStopScanQueryThread()")); }, direct);
    QObject::connect(c, &protocolClient::sendShowScanCotinueUi, c,
                     [] { printLine(QStringLiteral("SIGNAL sendShowScanCotinueUi()")); }, direct);
    QObject::connect(c, &protocolClient::sigSendErrMsgShowUi, c, [](QString message, int code) {
        printLine(QStringLiteral("SIGNAL sigSendErrMsgShowUi(%1,%2)").arg(message).arg(code));
    }, direct);
    QObject::connect(c, &protocolClient::sigSendCacelScanMsg, c, [](bool stop) {
        printLine(QStringLiteral("SIGNAL sigSendCacelScanMsg(%1)").arg(yesNo(stop)));
    }, direct);
    // Only that the signal came is printed here; the vector of paths is not.
    QObject::connect(c, &protocolClient::sendOutPutFilePath, c,
                     [](QVector<QString>) { printLine(QStringLiteral("SIGNAL sendOutPutFilePath()")); }, direct);
    QObject::connect(c, &protocolClient::sendScanWaitUi, c, [](bool show) {
        printLine(QStringLiteral("SIGNAL sendScanWaitUi(%1)").arg(yesNo(show)));
    }, direct);
}

int runScanTasks(protocolClient *c, scanTaskOptions o)
{
    int attempts = 0;
    QList<QFuture<bool>> cancels;
    // Each call numbers its attempt from 1 and starts the cancel on the pool. The futures are kept
    // so the function can wait for every cancel before returning. runCancel is called only on this
    // thread, directly or from the timer, so appending to cancels needs no lock.
    const auto runCancel = [c, &attempts, &cancels] {
        const int attempt = ++attempts;
        cancels.append(QtConcurrent::run([c, attempt] {
            const bool cancelled = c->cacelScanWithThread(attempt);
            printLine(QStringLiteral("CANCEL %1 %2").arg(attempt).arg(yesNo(cancelled)));
            return cancelled;
        }));
    };
    // With cancelOnly, a single cancel (attempt 1) runs and is waited for, and the exit code is 0
    // whatever it returned.
    if (o.cancelOnly) {
        runCancel();
        waitFor(cancels.first());
        return 0;
    }

    std::atomic<bool> paused{false};
    QObject::connect(c, &protocolClient::sendShowScanCotinueUi, c, [&paused] { paused = true; },
                     Qt::DirectConnection);
    // A page the device sent that could not be stored here fails the task,
    // whatever else it returned.
    std::atomic<int> storeFailure{0};
    // Only KIV_ERR_LOCAL_WRITE is recorded. Other error codes are printed by
    // printControllerSignals but do not end the run.
    QObject::connect(c, &protocolClient::sigSendErrMsgShowUi, c,
                     [&storeFailure](QString, int code) {
                         if (code == KIV_ERR_LOCAL_WRITE)
                             storeFailure = code;
                     },
                     Qt::DirectConnection);
    int exitCode = 0;
    int answer = 0;
    // run advances only when a batch ends without a pause that still has an answer. For example,
    // repeat=1 with answers {continue,end} and two pauses makes three startScanTh calls, and only
    // the third counts as the run.
    for (int run = 0; run < o.repeat;) {
        // Reset before each call so that a pause seen in an earlier batch does not count for this
        // one.
        paused = false;
        c->exitWithStopThQuery();
        std::unique_ptr<QTimer> cancelTimer;
        // The timer lives on this thread and fires inside waitFor's event loop, so the cancel
        // overlaps the running scan. The timer is destroyed at the end of the iteration, so an
        // unfired one does not carry into the next batch.
        if (o.cancelAfterMs >= 0) {
            cancelTimer = std::make_unique<QTimer>();
            cancelTimer->setSingleShot(true);
            QObject::connect(cancelTimer.get(), &QTimer::timeout, runCancel);
            cancelTimer->start(o.cancelAfterMs);
        }
        QElapsedTimer timer;
        timer.start();
        // The lambda gets a pointer to the record inside o. The record outlives the task because
        // waitFor returns only after the task finishes.
        KivScannerParam *record = &o.record;
        const QString out = o.outDir;
        const QString info = o.deviceInfo;
        const QVector<QString> files =
            waitFor(QtConcurrent::run([c, record, out, info] { return c->startScanTh(record, true, out, info); }));
        // Checked before RESULT, so a failed task prints FAILED in its place and no further batch
        // or repeat runs.
        if (storeFailure != 0) {
            printLine(QStringLiteral("FAILED %1 %2ms").arg(storeFailure.load()).arg(timer.elapsed()));
            exitCode = kStoreFailedExit;
            break;
        }
        printLine(QStringLiteral("RESULT %1 %2ms").arg(files.size()).arg(timer.elapsed()));
        if (o.printList)
            for (const QString &file : files)
                printLine(QStringLiteral("LIST ") + file);
        // A received termination signal ends the loop after the current task's lines are printed.
        if (signalClose::received() != 0)
            break;
        if (paused && answer < o.answers.size()) {
            // Any answer other than exactly "continue" ends the continuous scan.
            const bool isEnd = o.answers.at(answer++) != QLatin1String("continue");
            c->getScanContinueUiResult(isEnd);
            continue;
        }
        ++run;
    }
    // Cancels started by the timer may still be running on the pool. Each is waited for, so its
    // CANCEL line is printed before the function returns.
    for (const QFuture<bool> &cancel : qAsConst(cancels))
        waitFor(cancel);
    return exitCode;
}
