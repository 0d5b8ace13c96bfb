/*
 * Follows a test's KivScanner process to its end, timing from the last close request its window
 * logs, and checks that ending against what a prompt close must give.
 */
#include "programEnding.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {
// Logged by the main window for every close request that reaches it.
const QString kCloseLogged = QStringLiteral("close event click count is ");
} // namespace

ProgramEnding followToTheEnd(QProcess &program, int startUpMs)
{
    ProgramEnding ending;
    QElapsedTimer clock;
    clock.start();
    qint64 closedAt = -1;
    int closesSeen = 0;
    // take reads both streams; a rise in the count of logged close requests moves closedAt to now,
    // so the deadline always counts from the last request.
    const auto take = [&] {
        const QByteArray err = program.readAllStandardError();
        ending.stderrBytes += err.size();
        ending.output += QString::fromUtf8(program.readAllStandardOutput() + err);
        const int closes = ending.output.count(kCloseLogged);
        if (closes > closesSeen) {
            closesSeen = closes;
            closedAt = clock.elapsed();
        }
    };
    while (program.state() != QProcess::NotRunning) {
        // Before any close the limit is startUpMs; after one, closedAt plus kCloseToEndMs, so a
        // close logged at 1200 ms gives a limit of 6200 ms.
        const qint64 limit = closedAt < 0 ? startUpMs : closedAt + kCloseToEndMs;
        if (clock.elapsed() > limit)
            break;
        program.waitForReadyRead(50);
        take();
    }
    ending.ended = program.state() == QProcess::NotRunning;
    if (!ending.ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    const qint64 endedAt = clock.elapsed();
    // A last read takes output still buffered after the end.
    take();
    ending.closed = closesSeen > 0;
    if (ending.ended && closedAt >= 0)
        ending.closeToEndMs = endedAt - closedAt;
    // A crash or kill gives -1 instead of an exit code.
    ending.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    return ending;
}

void expectPromptEnd(const ProgramEnding &ending)
{
    // Only the last 3000 characters go into the failure messages.
    const std::string tail = ending.output.right(3000).toStdString();
    ASSERT_TRUE(ending.closed) << "the window never got the close\n" << tail;
    ASSERT_TRUE(ending.ended) << "still running " << kCloseToEndMs << " ms after the close\n" << tail;
    EXPECT_LE(ending.closeToEndMs, kCloseToEndMs) << tail;
    EXPECT_EQ(ending.code, 0) << tail;
    EXPECT_TRUE(ending.output.contains(QStringLiteral("exit MainWindow"))) << tail;
}
