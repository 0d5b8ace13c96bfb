#include "externalProgram.h"

#include "common/kivLog.h"

#include <QProcess>

namespace {
constexpr int kKillWaitMs = 3000;

QByteArray upToNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}
} // namespace

kivExternal::runResult kivExternal::run(const QString &program, const QStringList &arguments, int startMs,
                                        int finishMs)
{
    runResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(startMs)) {
        KIV_LOG_ERROR("{} could not be started: {}", program, process.errorString());
        return result;
    }
    result.started = true;
    result.finished = process.waitForFinished(finishMs);
    if (!result.finished) {
        KIV_LOG_ERROR("{} did not end within {} ms, stopped", program, finishMs);
        process.kill();
        process.waitForFinished(kKillWaitMs);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.output = upToNul(process.readAllStandardOutput());
    result.errors = upToNul(process.readAllStandardError());
    return result;
}

void kivExternal::logLines(const QString &program, const QByteArray &output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    for (const QString &line : lines)
        KIV_LOG_INFO("{}: {}", program, line);
}
