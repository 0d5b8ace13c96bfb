// kiv-convert: runs one picture-converter operation and prints its result as
// one line of JSON. A notice the converter would show in a window goes to
// standard error as "box: <title>|<text>".
#include "convertCommand.h"
#include "common/wekcommon.h"
#include "picConvert/writeFailNotice.h"

#include <QCoreApplication>
#include <QJsonDocument>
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
    const QJsonObject result = runConvertCommand(command);
    printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return result.value(QStringLiteral("result")).toBool() ? 0 : 1;
}
