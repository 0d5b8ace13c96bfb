/*
 * Writes Qt messages to a log file in the application folder. start fixes the file's full path and
 * deletes the old file, and the handler appends one timestamped line per message with its source
 * file, line and function.
 */
#include "logconfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QTextStream>

QString logConfig::logName = QStringLiteral("kivScanner.log");

bool logConfig::start(bool install)
{
    logName = QCoreApplication::applicationDirPath() + QLatin1Char('/') + logName;
    if (QFile::exists(logName))
        QFile::remove(logName);
    if (install)
        qInstallMessageHandler(logConfig::myMessageOutput);
    return true;
}

void logConfig::myMessageOutput(QtMsgType, const QMessageLogContext &context, const QString &msg)
{
    // A function-static mutex makes messages from several threads go out one whole line at a time.
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    const QString line =
        QStringLiteral("%1 Message:%2 File:%3  Line:%4  Function:%5 ")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), msg,
                 QString::fromUtf8(context.file ? context.file : ""),
                 QString::number(context.line),
                 QString::fromUtf8(context.function ? context.function : ""));
    QFile file(logName);
    // The file is reopened in append mode for each message; when it cannot be opened, the message
    // is dropped.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream stream(&file);
    stream << line << "\r\n";
    stream.flush();
    file.close();
}
