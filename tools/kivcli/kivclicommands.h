#ifndef KIVCLICOMMANDS_H
#define KIVCLICOMMANDS_H

#include <QJsonValue>
#include <QString>
#include <QStringList>

class KivMfpClinet;

// One command of the command-line driver: runs on a connected client and
// gives its outcome as one JSON value (a result object, or null when no reply
// came) with the process exit code. Nothing here prints.
namespace KivCli {

// Exit codes of kiv-cli.
enum Exit { Ok = 0, NoReply = 1, Usage = 2, ConnectFailed = 3, Failed = 4 };

struct ScanOptions {
    QString outDir;
    QString pattern;
    QString format = QStringLiteral("jpg");
    QString source = QStringLiteral("auto");
    int resolution = 200;
    int batches = 1;
    QString modeType;
};

struct Outcome {
    QJsonValue json;
    int exitCode = Ok;
};

Outcome config(KivMfpClinet &client, const QString &clientVersion);
Outcome state(KivMfpClinet &client, const QString &keywords);
Outcome cancel(KivMfpClinet &client, const QString &taskId);
Outcome print(KivMfpClinet &client, const QString &file);
Outcome scan(KivMfpClinet &client, const ScanOptions &options);
Outcome scanContinuous(KivMfpClinet &client, const ScanOptions &options);

} // namespace KivCli

#endif // KIVCLICOMMANDS_H
