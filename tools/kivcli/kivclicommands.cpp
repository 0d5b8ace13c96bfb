#include "kivclicommands.h"

#include "kivmfpclinet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>
#include <memory>

namespace KivCli {

namespace {

QJsonValue toJson(KivMfpBaseResult *result)
{
    if (!result)
        return QJsonValue::Null;
    return QJsonDocument::fromJson(result->ToJson().toUtf8()).object();
}

template <typename Result>
Outcome outcomeOf(Result *raw)
{
    std::unique_ptr<Result> result(raw);
    Outcome out;
    out.json = toJson(result.get());
    out.exitCode = !result ? NoReply : result->ErrorCode == 0 ? Ok : Failed;
    return out;
}

QJsonArray filesOf(const QVector<QString> &files)
{
    QJsonArray list;
    for (const QString &f : files)
        list.append(f);
    return list;
}

KivMfpScanStartParam scanParam(const ScanOptions &o, bool continuous)
{
    KivMfpScanStartParam param(QStringLiteral("{}"));
    param.FileName = o.pattern;
    param.FileFormat = o.format;
    param.Resolution = o.resolution;
    param.OriginalSource = o.source;
    param.NextScanDialog = continuous;
    return param;
}

} // namespace

Outcome config(KivMfpClinet &client, const QString &clientVersion)
{
    return outcomeOf(client.GetDeviceConfig(QStringLiteral("GetConfig"), clientVersion));
}

Outcome state(KivMfpClinet &client, const QString &keywords)
{
    return outcomeOf(client.GetDeviceState(keywords, true));
}

Outcome cancel(KivMfpClinet &client, const QString &taskId)
{
    return outcomeOf(client.CancelScan(taskId));
}

Outcome print(KivMfpClinet &client, const QString &file)
{
    KivMfpPrintStartParam param(QStringLiteral("{}"));
    param.FileName = file.section(QLatin1Char('/'), -1);
    return outcomeOf(client.PrintFile(&param, file));
}

Outcome scan(KivMfpClinet &client, const ScanOptions &options)
{
    KivMfpScanStartParam param = scanParam(options, false);
    QVector<QString> files;
    Outcome out = outcomeOf(client.ScanFile(&param, options.outDir, files));
    out.json = QJsonObject{{"Result", out.json}, {"Files", filesOf(files)}};
    return out;
}

Outcome scanContinuous(KivMfpClinet &client, const ScanOptions &options)
{
    KivMfpScanStartParam param = scanParam(options, true);
    const QString pattern = param.FileName;
    QVector<QString> files;
    QJsonArray batches;
    std::unique_ptr<KivMfpGetFileResult> result(client.ScanFileContinueStart(&param, options.outDir, files, QString()));
    const QString taskId = client.getScanTaskID();
    // 1282: the batch is done and the device waits for the next one or the end.
    const auto paused = [&result] { return result && result->ErrorCode == KIV_ERR_SCAN_BATCH_DONE; };
    for (int batch = 1; paused(); ++batch) {
        batches.append(QJsonObject{{"Batch", batch}, {"Paused", true}, {"TaskId", taskId}});
        param.FileName = pattern;
        if (batch >= options.batches) {
            result.reset(client.ScanFileContinueEnd(&param, options.outDir, files, taskId, options.modeType));
            break;
        }
        result.reset(client.ScanFileContinue(&param, options.outDir, files, taskId));
    }
    Outcome out = outcomeOf(result.release());
    out.json = QJsonObject{{"Batches", batches}, {"Result", out.json}, {"Files", filesOf(files)}};
    return out;
}

} // namespace KivCli
