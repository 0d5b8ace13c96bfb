// kiv-convert: runs one picture-converter operation and prints its result as
// one line of JSON. A notice the converter would show in a window goes to
// standard error as "box: <title>|<text>". Exit code 0 when the operation
// succeeded, 1 when it failed, 2 for bad arguments; SIGTERM, SIGINT or SIGHUP
// stop it before its next page, leave no hidden temporary file and end the
// run with 128 + the signal.
#include "convertCommand.h"
#include "common/wekcommon.h"
#include "common/signalClose.h"
#include "picConvert/writeFailNotice.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Standard output carries the result only; the log goes to standard
    // error and stays quiet but for errors.
    spdlog::set_default_logger(spdlog::stderr_color_mt("kiv-convert"));
    spdlog::set_level(spdlog::level::err);
    // Notices in English, whatever the program's own configuration says.
    wekCommon::setLanguageShow(QStringLiteral("english"));
    writeFailNotice::setPresenter([](const QString &title, const QString &text) {
        fprintf(stderr, "box: %s|%s\n", title.toUtf8().constData(), text.toUtf8().constData());
        fflush(stderr);
    });

    ConvertCommand command;
    QString error;
    if (!parseConvertCommand(app.arguments().mid(1), command, error)) {
        fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 2;
    }
    // The operation runs on a thread of its own, so that this thread's loop
    // sees a signal at once and has the operation stop.
    std::atomic<bool> stop{false};
    signalClose::install(&app, [&stop](int) { stop = true; });
    QJsonObject result;
    QThread *worker = QThread::create([&result, &command, &stop] {
        result = runConvertCommand(command, [&stop] { return stop.load(); });
    });
    QObject::connect(worker, &QThread::finished, &app, &QCoreApplication::quit);
    worker->start();
    app.exec();
    worker->wait();
    delete worker;
    printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    if (signalClose::received() != 0)
        return signalClose::cutShortStatus();
    return result.value(QStringLiteral("result")).toBool() ? 0 : 1;
}
