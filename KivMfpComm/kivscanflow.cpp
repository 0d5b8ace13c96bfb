#include "kivscanflow.h"

#include "kivlog.h"
#include "kivmfpclinet.h"
#include "kivreceivedfile.h"
#include "kivutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

using MessagePtr = std::unique_ptr<KivMfpMessage>;

constexpr int PollMs = 1000;
constexpr int BusyWaitMs = 2000;
constexpr int CancelCheckMs = 50;
// A Wz device finishing its last batch is queried again almost at once.
constexpr int WzRequeryMs = 100;
constexpr int MaxStartRepliesReadPast = 64;

// The texts that tell the flows apart in their results.
struct FlowTexts {
    const char *noStartReply;
    const char *startReadLost;
    const char *startNotOk;
    const char *errorStatePrefix;
    const char *cancelReplyText;
    const char *getFileLostPrefix;
};

const FlowTexts &textsOf(KivScanFlow::Kind kind)
{
    static const FlowTexts single{"ScanFile do ScanStart ret null", "ScanFile do ScanStart fail loop read data",
                                  "do ScanStart ret not ok", "scan error state:", "usb cacel scan", "state: "};
    static const FlowTexts start{"ScanFileContinueStart do ScanStart ret null", "ScanFile ContinueStart read ret null",
                                 "do ScanFileContinueStart ret not ok", "scan fail ScanFile ContinueStart state:",
                                 "usb scan continue start", "ScanFile ContinueStart state: "};
    static const FlowTexts cont{"", "", "", "scan fail ScanFile Continue state:", "usb scan continue",
                                "ScanFile Continue state: "};
    static const FlowTexts endFlow{"", "", "", "scan fail state:", "usb scan continue end", "ScanEnd state: "};
    switch (kind) {
    case KivScanFlow::Kind::ContinueStart:
        return start;
    case KivScanFlow::Kind::Continue:
        return cont;
    case KivScanFlow::Kind::End:
        return endFlow;
    case KivScanFlow::Kind::Single:
    case KivScanFlow::Kind::Test:
        break;
    }
    return single;
}

bool isContinuous(KivScanFlow::Kind kind)
{
    return kind == KivScanFlow::Kind::ContinueStart || kind == KivScanFlow::Kind::Continue
           || kind == KivScanFlow::Kind::End;
}

} // namespace

KivScanFlow::KivScanFlow(KivMfpClinet &c, Kind k, KivMfpScanStartParam *p, QVector<QString> &f)
    : client(c), kind(k), param(p), files(f)
{
}

KivMfpGetFileResult *KivScanFlow::newResult(int code, const QString &description, const QString &details)
{
    auto *result = new KivMfpGetFileResult(QString());
    result->ErrorCode = code;
    result->Description = description;
    result->ErrorDetails = details;
    return result;
}

KivMfpGetFileResult *KivScanFlow::cancelledByFlag()
{
    client.cancelScan = false;
    KIV_LOG_INFO("scan cancelled by the cancel flag");
    return newResult(KivMfpErrCode(9), QString(), QStringLiteral("usb do cacel scan"));
}

bool KivScanFlow::sleepUnlessCancelled(int ms)
{
    // Sleep in short slices so a cancel from another thread is seen promptly.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (client.cancelScan)
            return false;
        KivUtil::SleepMs(int(qMin<qint64>(CancelCheckMs, ms - timer.elapsed())));
    }
    return !client.cancelScan;
}

QString KivScanFlow::taskBody(const QString &taskId, const QString &fileName) const
{
    KivMfpTaskParam body(QStringLiteral("{}"));
    body.TaskId = taskId;
    body.FileName = fileName;
    return body.GetJson();
}

void KivScanFlow::sendLoggedRequest(quint16 type, const QString &json, const char *what)
{
    MessagePtr reply(client.Request(KivMfpMsgType(type), json, QString()));
    if (reply)
        KIV_LOG_INFO("{} reply: {}", what, reply->json.toStdString());
    else
        KIV_LOG_WARN("{} got no reply; going on with the task queries", what);
}

KivMfpMessage *KivScanFlow::readPast()
{
    if (client.deviceType == 2 && client.isLibUsb) {
        QByteArray data;
        unsigned short frameType = 0;
        return client.r7700LinuxUsbOnlyRead(data, 8192, frameType);
    }
    return client.RequestOnlyRead(nullptr);
}

KivScanFlow::Outcome KivScanFlow::startTask(std::unique_ptr<KivMfpScanStartResult> &start)
{
    const FlowTexts &texts = textsOf(kind);
    MessagePtr reply(client.Request(MsgScanStart, param->ToJson(), QString()));
    if (!reply)
        return end(newResult(268, QString(), texts.noStartReply));

    const auto keep = [this](const QString &json) {
        auto parsed = std::make_unique<KivMfpScanStartResult>(json);
        if (kind == Kind::ContinueStart) {
            delete client.continueStartResult;
            client.continueStartResult = new KivMfpScanStartResult(*parsed);
        }
        return parsed;
    };
    start = keep(reply->json);
    for (int readCount = 0; reply->type != MsgScanStart; ++readCount) {
        if (readCount == 0 && start->ErrorCode == 3) {
            // Busy: give the device a moment, then report it; the start is not repeated.
            KivUtil::SleepMs(BusyWaitMs);
            break;
        }
        if (readCount >= MaxStartRepliesReadPast)
            return end(newResult(268, QString(), texts.startReadLost));
        reply.reset(readPast());
        if (!reply)
            return end(newResult(268, QString(), texts.startReadLost));
        if (reply->type == MsgScanStart)
            start = keep(reply->json);
    }

    KIV_LOG_INFO("scan start reply: {}", start->ToJson().toStdString());
    if (start->ErrorCode != 0) {
        auto *result = new KivMfpGetFileResult(reply->json);
        if (result->ErrorDetails.isEmpty())
            result->ErrorDetails = QString::fromLatin1(texts.startNotOk);
        return end(result);
    }
    return goOn();
}

KivScanFlow::Outcome KivScanFlow::queryLoop(const QString &taskJson)
{
    const FlowTexts &texts = textsOf(kind);
    QElapsedTimer elapsed;
    elapsed.start();
    for (int polls = 0;; ++polls) {
        if (client.cancelScan)
            return end(cancelledByFlag());
        if (polls >= MaxQueryPolls || elapsed.elapsed() > MaxQueryMs) {
            KIV_LOG_ERROR("scan task still running after {} queries; giving up", polls);
            return end(newResult(269, QStringLiteral("scan task did not finish in time"), QString()));
        }
        MessagePtr reply(client.Request(MsgScanQuery, taskJson, QString()));
        if (!reply) {
            KIV_LOG_ERROR("scan query got no reply");
            return end(nullptr);
        }
        const KivMfpScanQueryStateResult q(reply->json);
        KIV_LOG_INFO("scan state {} pages {} task {} source {} file status {}", q.State.toStdString(), q.PageCount,
                     q.TaskId.toStdString(), q.OriginalSource.toStdString(), q.FileCreationStatus.toStdString());
        const QString tail = QStringLiteral("%1 %2 %3").arg(q.Description, q.ErrorDetails).arg(q.PageCount);
        int pauseMs = PollMs;

        if (q.State == QLatin1String("FINISHED"))
            return goOn();
        if (q.State == QLatin1String("CANCELED"))
            return end(newResult(9, KivMfpProtoCol::GetErrDescription(KivMfpErrCode(9)), QString()));
        if (q.State == QLatin1String("SCANNED")) {
            if (q.PageCount > 0) {
                const bool nextBatch = param->NextScanDialog;
                if (nextBatch && (kind == Kind::ContinueStart || kind == Kind::Continue))
                    return end(newResult(1282, KivMfpProtoCol::GetErrDescription(KivMfpErrCode(1282)), QString()));
                if (nextBatch && kind == Kind::End && wzEnd)
                    pauseMs = WzRequeryMs;
                else if (!nextBatch || kind == Kind::End)
                    sendLoggedRequest(MsgScanEnd, taskJson, "end task");
            }
        } else if (q.State != QLatin1String("STARTED") && q.State != QLatin1String("QUEUED")) {
            if (q.State == QLatin1String("ERROR")) {
                const int code = kind == Kind::Single && q.Description == QLatin1String("no original paper") ? 263 : 267;
                return end(newResult(code, QString::fromLatin1(texts.errorStatePrefix) + q.State + " msg" + tail, QString()));
            }
            if (reply->type == MsgScanCancel)
                return end(newResult(9, QString::fromLatin1(texts.cancelReplyText), QString()));
            const QString m = QStringLiteral("msg unkown scan task Description:%1 ErrorDetails:%2 State:%3")
                                  .arg(q.Description, q.ErrorDetails, q.State);
            return end(newResult(269,
                                 QStringLiteral("state %1 %2 %3 %4 %5")
                                     .arg(q.State, q.Description, q.ErrorDetails, m)
                                     .arg(q.PageCount),
                                 QString()));
        }
        reply.reset();
        if (!sleepUnlessCancelled(pauseMs))
            return end(cancelledByFlag());
    }
}

QString KivScanFlow::storePage(KivMfpGetFileResult &reply, int pageInCall)
{
    const QString saveDir = client.saveDir;
    const QString deviceName = KivReceivedFile::plainFileName(reply.FileName);
    if (deviceName.isEmpty()) {
        KIV_LOG_ERROR("get-file reply names no usable file: \"{}\"", reply.FileName.toStdString());
        return QString();
    }
    const QString source = QDir(saveDir).filePath(deviceName);
    if (!QFileInfo(source).isFile()) {
        KIV_LOG_ERROR("get-file reply for {} brought no file", deviceName.toStdString());
        return QString();
    }
    const QString pattern = param->FileName;
    QString name;
    if (kind == Kind::Test && pattern.contains(QLatin1String("number")) && deviceName.indexOf(QLatin1Char('_'), 1) < 0) {
        const int cut = pattern.lastIndexOf(QLatin1Char('_'));
        name = (cut < 0 ? pattern : pattern.left(cut)) + QLatin1Char('_') + QString::number(pageInCall)
               + KivScanNaming::extensionPart(deviceName);
    } else {
        const auto rule = kind == Kind::ContinueStart || kind == Kind::Continue ? KivScanNaming::Rule::Continuous
                                                                                : KivScanNaming::Rule::Single;
        name = KivScanNaming::targetName(pattern, deviceName, param->FileFormat, rule);
    }
    const QString target = QDir(saveDir).filePath(name);
    if (target == source)
        return source;
    // rename(2) replaces an existing target in one step.
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        KIV_LOG_ERROR("rename {} to {} failed; the page stays under its device name", source.toStdString(),
                      target.toStdString());
        return source;
    }
    return target;
}

KivMfpGetFileResult *KivScanFlow::fetchFiles(const QString &getFileJson)
{
    const FlowTexts &texts = textsOf(kind);
    std::unique_ptr<KivMfpGetFileResult> previous;
    int received = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int pass = 0; pass < KivMfpClinet::MaxScanPasses; ++pass) {
        if (client.cancelScan && kind != Kind::Test)
            return cancelledByFlag();
        if (elapsed.elapsed() > MaxFetchMs)
            break;
        MessagePtr reply(client.Request(MsgGetFile, getFileJson, QString()));
        if (!reply) {
            if (kind == Kind::Test)
                return newResult(270, QString(), QStringLiteral("state: scan test scan finish do get file fail"));
            return newResult(270, QString(),
                             QString::fromLatin1(texts.getFileLostPrefix) + QStringLiteral("FINISHED scan finish do get file fail"));
        }
        auto r = std::make_unique<KivMfpGetFileResult>(reply->json);
        if (r->ErrorCode != 0) {
            if (received > 0)
                return previous.release();
            if (isContinuous(kind))
                return newResult(1283, KivMfpProtoCol::GetErrDescription(KivMfpErrCode(1283)), QString());
            return newResult(r->ErrorCode, r->Description.isEmpty() ? r->ErrorDetails : r->Description, QString());
        }
        if (kind == Kind::End && r->FileName.isEmpty())
            return previous.release();

        const QString stored = storePage(*r, received + 1);
        if (!stored.isEmpty()) {
            r->FileName = stored;
            files.append(stored);
            ++received;
        }
        if (r->FileSize == 1 || r->FileCount == 1)
            return r.release();
        previous = std::move(r);
    }
    KIV_LOG_ERROR("device kept offering files after {} passes; stopping", KivMfpClinet::MaxScanPasses);
    if (previous)
        return previous.release();
    return newResult(270, QString(), QStringLiteral("too many get-file passes"));
}

KivMfpGetFileResult *KivScanFlow::runSingle()
{
    client.cancelScan = false;
    QFile::remove(QDir(client.saveDir).filePath(QStringLiteral("tmp.dat")));

    std::unique_ptr<KivMfpScanStartResult> start;
    const Outcome started = startTask(start);
    if (started.finished)
        return started.result;
    client.scanTaskId = start->TaskId;
    if (client.deviceType == 2)
        return client.ScanFileR7700Modle(*start, param, files);

    const QString taskJson = taskBody(start->TaskId, start->FileName);
    KivMfpGetFileParam getFile(QStringLiteral("{}"));
    getFile.FileName = start->FileName;
    if (param->FileName.isEmpty())
        param->FileName = QStringLiteral("temp");

    const Outcome polled = queryLoop(taskJson);
    if (polled.finished)
        return polled.result;
    return fetchFiles(getFile.ToJson());
}

KivMfpGetFileResult *KivScanFlow::runContinueStart(const QString &taskId)
{
    std::unique_ptr<KivMfpScanStartResult> start;
    const Outcome started = startTask(start);
    if (started.finished)
        return started.result;
    const QString id = taskId.isEmpty() ? start->TaskId : taskId;
    client.scanTaskId = id;
    client.scanFileName = start->FileName;
    const QString taskJson = taskBody(id, start->FileName);
    if (param->FileName.isEmpty())
        param->FileName = QStringLiteral("temp");

    const Outcome polled = queryLoop(taskJson);
    if (polled.finished)
        return polled.result;
    KivMfpGetFileParam getFile(QStringLiteral("{}"));
    getFile.FileName = param->FileName;
    return fetchFiles(getFile.ToJson());
}

KivMfpGetFileResult *KivScanFlow::runOnOpenTask(const QString &taskId, quint16 firstRequest, const char *what,
                                                 bool pauseFirst, bool nameInGetFile)
{
    const QString id = !taskId.isEmpty() ? taskId
                       : client.continueStartResult ? client.continueStartResult->TaskId
                                                    : QString();
    if (id.isEmpty())
        return newResult(12, KivMfpProtoCol::GetErrDescription(KivMfpErrCode(12)),
                         QStringLiteral("no open scan task for %1").arg(QLatin1String(what)));
    const QString taskJson = taskBody(id, param->FileName);
    sendLoggedRequest(firstRequest, taskJson, what);
    if (param->FileName.isEmpty())
        param->FileName = QStringLiteral("temp");
    if (pauseFirst && !sleepUnlessCancelled(PollMs))
        return cancelledByFlag();

    const Outcome polled = queryLoop(taskJson);
    if (polled.finished)
        return polled.result;
    KivMfpGetFileParam getFile(QStringLiteral("{}"));
    getFile.FileName = nameInGetFile ? param->FileName : QString();
    return fetchFiles(getFile.ToJson());
}

KivMfpGetFileResult *KivScanFlow::runContinue(const QString &taskId)
{
    // The device needs a moment after a continue before it reports the new batch.
    return runOnOpenTask(taskId, MsgScanContinue, "continue task", true, true);
}

KivMfpGetFileResult *KivScanFlow::runEnd(const QString &taskId, const QString &modeType)
{
    wzEnd = modeType.toUpper().contains(QLatin1String("WZ"));
    // Only Wz devices want the pattern in their get-file requests at the end.
    return runOnOpenTask(taskId, MsgScanEnd, "end task", false, wzEnd);
}

KivMfpGetFileResult *KivScanFlow::runTest()
{
    KivMfpGetFileParam getFile(QStringLiteral("{}"));
    getFile.FileName = QStringLiteral("test");
    return fetchFiles(getFile.ToJson());
}
