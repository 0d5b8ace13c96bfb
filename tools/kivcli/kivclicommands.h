#ifndef KIVCLICOMMANDS_H
#define KIVCLICOMMANDS_H

#include <QString>
#include <QStringList>
#include <QTextStream>

class KivMfpClinet;

// One command of the command-line driver: runs on a connected client, prints
// each result's JSON (or "null") and returns the process exit code.
namespace KivCli {

struct ScanOptions {
    QString outDir;
    QString pattern;
    QString format = QStringLiteral("jpg");
    QString source = QStringLiteral("auto");
    int resolution = 200;
    int batches = 1;
    QString modeType;
};

int config(KivMfpClinet &client, QTextStream &out, const QString &clientVersion);
int state(KivMfpClinet &client, QTextStream &out, const QString &keywords);
int cancel(KivMfpClinet &client, QTextStream &out, const QString &taskId);
int print(KivMfpClinet &client, QTextStream &out, const QString &file);
int scan(KivMfpClinet &client, QTextStream &out, const ScanOptions &options);
int scanContinuous(KivMfpClinet &client, QTextStream &out, const ScanOptions &options);

} // namespace KivCli

#endif // KIVCLICOMMANDS_H
