#include "kivclicommands.h"

#include "kivmfpclinet.h"

#include <QVector>
#include <memory>

namespace KivCli {

namespace {

template <typename Result>
int printResult(QTextStream &out, Result *raw)
{
    std::unique_ptr<Result> result(raw);
    if (!result) {
        out << "null\n";
        return 1;
    }
    out << result->ToJson() << "\n";
    return result->ErrorCode == 0 ? 0 : 2;
}

void printFiles(QTextStream &out, const QVector<QString> &files)
{
    for (const QString &f : files)
        out << "file " << f << "\n";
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

int config(KivMfpClinet &client, QTextStream &out, const QString &clientVersion)
{
    return printResult(out, client.GetDeviceConfig(QStringLiteral("GetConfig"), clientVersion));
}

int state(KivMfpClinet &client, QTextStream &out, const QString &keywords)
{
    return printResult(out, client.GetDeviceState(keywords, true));
}

int cancel(KivMfpClinet &client, QTextStream &out, const QString &taskId)
{
    return printResult(out, client.CancelScan(taskId));
}

int print(KivMfpClinet &client, QTextStream &out, const QString &file)
{
    KivMfpPrintStartParam param(QStringLiteral("{}"));
    param.FileName = file.section(QLatin1Char('/'), -1);
    return printResult(out, client.PrintFile(&param, file));
}

int scan(KivMfpClinet &client, QTextStream &out, const ScanOptions &options)
{
    KivMfpScanStartParam param = scanParam(options, false);
    QVector<QString> files;
    const int rc = printResult(out, client.ScanFile(&param, options.outDir, files));
    printFiles(out, files);
    return rc;
}

int scanContinuous(KivMfpClinet &client, QTextStream &out, const ScanOptions &options)
{
    KivMfpScanStartParam param = scanParam(options, true);
    const QString pattern = param.FileName;
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result(client.ScanFileContinueStart(&param, options.outDir, files, QString()));
    const QString taskId = client.getScanTaskID();
    for (int batch = 1; result && result->ErrorCode == KIV_ERR_SCAN_BATCH_DONE && batch < options.batches; ++batch) {
        out << result->ToJson() << "\n";
        param.FileName = pattern;
        result.reset(client.ScanFileContinue(&param, options.outDir, files, taskId));
    }
    if (result && result->ErrorCode == KIV_ERR_SCAN_BATCH_DONE) {
        out << result->ToJson() << "\n";
        param.FileName = pattern;
        result.reset(client.ScanFileContinueEnd(&param, options.outDir, files, taskId, options.modeType));
    }
    const int rc = printResult(out, result.release());
    printFiles(out, files);
    return rc;
}

} // namespace KivCli
