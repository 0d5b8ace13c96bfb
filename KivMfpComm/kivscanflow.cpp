/*
 * Runs one scan exchange with a device over a KivScanLink, with steps and texts chosen by Kind. A
 * run method starts a task or reuses an open one, queryLoop polls it until FINISHED, and
 * fetchFiles then asks for files until one is marked last. Each stored file becomes a page in
 * pages. Outcome carries either a result that ends the flow or the word to go on. A cancel flag on
 * the link is checked between steps and during sleeps, and poll, pass and time limits stop the
 * device task before the flow returns.
 */
#include "kivscanflow.h"

#include "kivcommlog.h"
#include "kivmfpclinet.h"
#include "kivreceivedfile.h"
#include "kivscanlink.h"
#include "kivscannaming.h"
#include "kivutil.h"

#include <QElapsedTimer>

namespace {

using MessagePtr = std::unique_ptr<KivMfpMessage>;

// Pause between task queries; a continue also waits this long once before its first query.
constexpr int PollMs = 1000;
constexpr int BusyWaitMs = 2000;
// Length of each sleep slice, so a cancel is noticed within about this time.
constexpr int CancelCheckMs = 50;
// A Wz device finishing its last batch is queried again almost at once.
constexpr int WzRequeryMs = 100;
// Replies of other types that startTask reads past before it gives up on the start reply.
constexpr int MaxStartRepliesReadPast = 64;

// The texts that tell the flows apart in their results.
struct FlowTexts {
    // Only startTask reads the first three fields, and only runSingle and runContinueStart call
    // it, so the empty texts in the Continue and End sets are never shown.
    const char *noStartReply;
    const char *startReadLost;
    const char *startNotOk;
    const char *errorStatePrefix;
    const char *cancelReplyText;
    const char *getFileLostPrefix;
};

// Test shares the Single texts; it is listed so the switch names every Kind.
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

// Picks the code fetchFiles gives when a get-file reply fails before any page is stored.
bool isContinuous(KivScanFlow::Kind kind)
{
    return kind == KivScanFlow::Kind::ContinueStart || kind == KivScanFlow::Kind::Continue
           || kind == KivScanFlow::Kind::End;
}

} // namespace

KivScanFlow::KivScanFlow(KivScanLink &l, Kind k, KivMfpScanStartParam *p, QVector<QString> &f)
    : link(l), kind(k), param(p), files(f), pages(l.saveDir(), f)
{
}

// Clears the flag first so the next flow on this link does not start out cancelled.
KivMfpGetFileResult *KivScanFlow::cancelledByFlag()
{
    link.clearCancelRequest();
    KIVCOMM_LOG_INFO("scan cancelled by the cancel flag");
    return KivScanResult::make(KivMfpErrCode(9), QString(), QStringLiteral("usb do cacel scan"));
}

// Returns false as soon as a cancel is seen and true after the full time. For ms 2000 it sleeps
// about 40 slices of 50 ms, the last cut to what remains, and the check after the loop catches a
// cancel made during that last slice.
bool KivScanFlow::sleepUnlessCancelled(int ms)
{
    // Sleep in short slices so a cancel from another thread is seen promptly.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (link.cancelRequested())
            return false;
        KivUtil::SleepMs(int(qMin<qint64>(CancelCheckMs, ms - timer.elapsed())));
    }
    return !link.cancelRequested();
}

// Query and end requests carry this body: an empty JSON object with the task id and file name set.
QString KivScanFlow::taskBody(const QString &taskId, const QString &fileName) const
{
    KivMfpTaskParam body(QStringLiteral("{}"));
    body.TaskId = taskId;
    body.FileName = fileName;
    return body.GetJson();
}

// Only logs the reply; a missing one is not an error and the caller goes on polling.
void KivScanFlow::sendLoggedRequest(quint16 type, const QString &json, const char *what)
{
    MessagePtr reply(link.request(type, json));
    if (reply)
        KIVCOMM_LOG_INFO("{} reply: {}", what, reply->json.toStdString());
    else
        KIVCOMM_LOG_WARN("{} got no reply; going on with the task queries", what);
}

// Sends the start, then reads until a reply of the start type arrives. Each start reply replaces
// start, and for ContinueStart it is also kept on the link so later Continue and End flows can
// find the task. A nonzero error code in the last one read ends the flow with that reply as the
// result.
KivScanFlow::Outcome KivScanFlow::startTask(std::unique_ptr<KivMfpScanStartResult> &start)
{
    const FlowTexts &texts = textsOf(kind);
    MessagePtr reply(link.request(MsgScanStart, param->ToJson()));
    if (!reply)
        return end(KivScanResult::make(268, QString(), texts.noStartReply));

    const auto keep = [this](const QString &json) {
        auto parsed = std::make_unique<KivMfpScanStartResult>(json);
        if (kind == Kind::ContinueStart)
            link.keepStartReply(*parsed);
        return parsed;
    };
    start = keep(reply->json);
    for (int readCount = 0; reply->type != MsgScanStart; ++readCount) {
        // Only the first reply is checked: code 3 in a reply of another type stops the reading,
        // and the nonzero code below ends the flow.
        if (readCount == 0 && start->ErrorCode == 3) {
            // Busy: give the device a moment, then report it; the start is not repeated.
            sleepUnlessCancelled(BusyWaitMs);
            break;
        }
        if (readCount >= MaxStartRepliesReadPast)
            return end(KivScanResult::make(268, QString(), texts.startReadLost));
        reply.reset(link.readNextReply());
        if (!reply)
            return end(KivScanResult::make(268, QString(), texts.startReadLost));
        if (reply->type == MsgScanStart)
            start = keep(reply->json);
    }

    KIVCOMM_LOG_INFO("scan start reply: {}", start->ToJson().toStdString());
    if (start->ErrorCode != 0) {
        // Parsed from the last reply read, which after a busy break is that first reply rather
        // than a start reply.
        auto *result = new KivMfpGetFileResult(reply->json);
        if (result->ErrorDetails.isEmpty())
            result->ErrorDetails = QString::fromLatin1(texts.startNotOk);
        return end(result);
    }
    return goOn();
}

// FINISHED is the only way on; every other exit ends the flow. STARTED, QUEUED and SCANNED lead to
// another query after the pause unless the batch rules below end it. Reaching the poll count or
// MaxQueryMs stops the device task first.
KivScanFlow::Outcome KivScanFlow::queryLoop(const QString &taskJson)
{
    const FlowTexts &texts = textsOf(kind);
    QElapsedTimer elapsed;
    elapsed.start();
    for (int polls = 0;; ++polls) {
        if (link.cancelRequested())
            return end(cancelledByFlag());
        if (polls >= link.maxQueryPolls() || elapsed.elapsed() > MaxQueryMs) {
            // The device's task must not outlive the flow: a task left running refuses the next start.
            KIVCOMM_LOG_ERROR("scan task still running after {} queries; cancelling it", polls);
            link.stopTask();
            return end(KivScanResult::make(269, QStringLiteral("scan task did not finish in time"), QString()));
        }
        MessagePtr reply(link.request(MsgScanQuery, taskJson));
        if (!reply) {
            KIVCOMM_LOG_ERROR("scan query got no reply");
            return end(nullptr);
        }
        const KivMfpScanQueryStateResult q(reply->json);
        KIVCOMM_LOG_INFO("scan state {} pages {} task {} source {} file status {}", q.State.toStdString(), q.PageCount,
                     q.TaskId.toStdString(), q.OriginalSource.toStdString(), q.FileCreationStatus.toStdString());
        const QString tail = QStringLiteral("%1 %2 %3").arg(q.Description, q.ErrorDetails).arg(q.PageCount);
        int pauseMs = PollMs;

        if (q.State == QLatin1String("FINISHED"))
            return goOn();
        if (q.State == QLatin1String("CANCELED"))
            return end(KivScanResult::make(9, KivMfpProtoCol::GetErrDescription(KivMfpErrCode(9)), QString()));
        if (q.State == QLatin1String("SCANNED")) {
            // With pages scanned, ContinueStart and Continue with NextScanDialog end here with
            // code 1282. A Wz End with the dialog only queries again after 100 ms. Any flow
            // without the dialog, and a non-Wz End, sends end task on each such reply. Single and
            // Test with the dialog send nothing and poll on.
            if (q.PageCount > 0) {
                const bool nextBatch = param->NextScanDialog;
                if (nextBatch && (kind == Kind::ContinueStart || kind == Kind::Continue))
                    return end(KivScanResult::make(1282, KivMfpProtoCol::GetErrDescription(KivMfpErrCode(1282)), QString()));
                if (nextBatch && kind == Kind::End && wzEnd)
                    pauseMs = WzRequeryMs;
                else if (!nextBatch || kind == Kind::End)
                    sendLoggedRequest(MsgScanEnd, taskJson, "end task");
            }
        } else if (q.State != QLatin1String("STARTED") && q.State != QLatin1String("QUEUED")) {
            if (q.State == QLatin1String("ERROR")) {
                // Code 263 only for a Single flow whose description is the no-paper text; every
                // other error state gives 267.
                const int code = kind == Kind::Single && q.Description == QLatin1String("no original paper") ? 263 : 267;
                return end(KivScanResult::make(code, QString::fromLatin1(texts.errorStatePrefix) + q.State + " msg" + tail, QString()));
            }
            // An unknown state on a reply of the cancel type counts as a cancel; any other unknown
            // state ends with 269 and all the reply's fields.
            if (reply->type == MsgScanCancel)
                return end(KivScanResult::make(9, QString::fromLatin1(texts.cancelReplyText), QString()));
            const QString m = QStringLiteral("msg unkown scan task Description:%1 ErrorDetails:%2 State:%3")
                                  .arg(q.Description, q.ErrorDetails, q.State);
            return end(KivScanResult::make(269,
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

// For Test with a pattern containing number and a device name with no '_' after its first
// character, the name is the pattern up to its last '_' plus the next page number. Pattern
// scan_number with 2 pages stored gives scan_3 followed by the device name's extension part. All
// else goes to KivScanNaming, with the continuous rule only for ContinueStart and Continue.
QString KivScanFlow::targetName(const QString &deviceName) const
{
    const QString pattern = param->FileName;
    if (kind == Kind::Test && pattern.contains(QLatin1String("number")) && deviceName.indexOf(QLatin1Char('_'), 1) < 0) {
        const int cut = pattern.lastIndexOf(QLatin1Char('_'));
        return (cut < 0 ? pattern : pattern.left(cut)) + QLatin1Char('_') + QString::number(pages.count() + 1)
               + KivScanNaming::extensionPart(deviceName);
    }
    const auto rule = kind == Kind::ContinueStart || kind == Kind::Continue ? KivScanNaming::Rule::Continuous
                                                                            : KivScanNaming::Rule::Single;
    return KivScanNaming::targetName(pattern, deviceName, param->FileFormat, rule);
}

// Null when the link reports no failure to store the last file; otherwise a local write error
// naming the save folder.
KivMfpGetFileResult *KivScanFlow::storeFailure() const
{
    const QString cause = link.lastStoreError();
    if (cause.isEmpty())
        return nullptr;
    KIVCOMM_LOG_ERROR("received file not stored in {}: {}", link.saveDir().toStdString(), cause.toStdString());
    return KivScanResult::make(KIV_ERR_LOCAL_WRITE, cause, link.saveDir());
}

// Prefers the last reply if its file was stored, then the last stored earlier one, and gives 270
// when neither exists.
KivMfpGetFileResult *KivScanFlow::lastPage(std::unique_ptr<KivMfpGetFileResult> last, bool lastStored,
                                           std::unique_ptr<KivMfpGetFileResult> previous)
{
    if (lastStored)
        return last.release();
    if (previous)
        return previous.release();
    return KivScanResult::make(270, QStringLiteral("the device sent no file"), QString());
}

// False when pages.add returns an empty text; otherwise the result's file name becomes what
// pages.add returned.
bool KivScanFlow::addPage(const KivMfpMessage &reply, KivMfpGetFileResult &result, const QString &name)
{
    // Only the file this exchange stored becomes a page.
    const QString page = pages.add(reply.filePath, name);
    if (page.isEmpty())
        return false;
    result.FileName = page;
    return true;
}

// Null while pass is at most MaxScanPasses and no more than MaxFetchMs have passed. Past either
// limit the device task is stopped and the newest stored result goes to limitReached.
KivMfpGetFileResult *KivScanFlow::atFetchLimit(int pass, qint64 elapsedMs, bool stored,
                                               std::unique_ptr<KivMfpGetFileResult> &last,
                                               std::unique_ptr<KivMfpGetFileResult> &previous)
{
    if (pass <= KivMfpClinet::MaxScanPasses && elapsedMs <= MaxFetchMs)
        return nullptr;
    KIVCOMM_LOG_ERROR("device still offering files after {} passes, {} ms; cancelling the task", pass, elapsedMs);
    link.stopTask();
    return KivScanResult::limitReached(stored ? last.release() : previous.release());
}

// Sends the same request until a reply is marked last, and keeps the newest stored result as
// previous. Once any page exists, a failing reply returns previous instead of an error.
KivMfpGetFileResult *KivScanFlow::fetchFiles(const QString &getFileJson)
{
    const FlowTexts &texts = textsOf(kind);
    std::unique_ptr<KivMfpGetFileResult> previous;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int pass = 1;; ++pass) {
        if (link.cancelRequested() && kind != Kind::Test)
            return cancelledByFlag();
        MessagePtr reply(link.request(MsgGetFile, getFileJson));
        if (!reply) {
            // A failure to store locally is reported before the link's own error.
            if (KivMfpGetFileResult *local = storeFailure())
                return local;
            const QString reason = link.lastError();
            if (kind == Kind::Test)
                return KivScanResult::make(270, reason, QStringLiteral("state: scan test scan finish do get file fail"));
            return KivScanResult::make(270, reason,
                                       QString::fromLatin1(texts.getFileLostPrefix)
                                           + QStringLiteral("FINISHED scan finish do get file fail"));
        }
        auto r = std::make_unique<KivMfpGetFileResult>(reply->json);
        if (r->ErrorCode != 0) {
            if (pages.count() > 0)
                return previous.release();
            if (isContinuous(kind))
                return KivScanResult::make(1283, KivMfpProtoCol::GetErrDescription(KivMfpErrCode(1283)), QString());
            return KivScanResult::make(r->ErrorCode, r->Description.isEmpty() ? r->ErrorDetails : r->Description,
                                       QString());
        }
        // For End, a reply without a file name means nothing is left.
        if (kind == Kind::End && r->FileName.isEmpty())
            return previous.release();

        const bool stored = addPage(*reply, *r, targetName(KivReceivedFile::plainFileName(r->FileName)));
        if (KivMfpGetFileResult *limit = atFetchLimit(pass, elapsed.elapsed(), stored, r, previous))
            return limit;
        if (r->FileSize == 1 || r->FileCount == 1)
            return lastPage(std::move(r), stored, std::move(previous));
        // Only stored results become previous, so a fallback names a stored page.
        if (stored)
            previous = std::move(r);
    }
}

// Clears a cancel left from before. After the start, R7700 devices go to runR7700; others query
// under the start's task id and fetch under the start's file name. An empty pattern becomes temp
// before targetName reads it.
KivMfpGetFileResult *KivScanFlow::runSingle()
{
    link.clearCancelRequest();

    std::unique_ptr<KivMfpScanStartResult> start;
    const Outcome started = startTask(start);
    if (started.finished)
        return started.result;
    link.setTaskId(start->TaskId);
    if (link.isR7700())
        return runR7700(*start);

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
    // A caller-given task id wins over the device's, and get-file here names the pattern rather
    // than the device's file name.
    const QString id = taskId.isEmpty() ? start->TaskId : taskId;
    link.setTaskId(id);
    link.setScanFileName(start->FileName);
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

// Works on a task opened earlier: the given id, else the one kept from ContinueStart. With neither
// it gives code 12 and sends nothing. The task body is built before the temp default, so it
// carries the pattern as given.
KivMfpGetFileResult *KivScanFlow::runOnOpenTask(const QString &taskId, quint16 firstRequest, const char *what,
                                                 bool pauseFirst, bool nameInGetFile)
{
    const QString id = !taskId.isEmpty() ? taskId : link.keptStartTaskId();
    if (id.isEmpty())
        return KivScanResult::make(12, KivMfpProtoCol::GetErrDescription(KivMfpErrCode(12)),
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
    // Must be set before runOnOpenTask because queryLoop reads it; WZ in any casing anywhere in
    // modeType counts.
    wzEnd = modeType.toUpper().contains(QLatin1String("WZ"));
    // Only Wz devices want the pattern in their get-file requests at the end.
    return runOnOpenTask(taskId, MsgScanEnd, "end task", false, wzEnd);
}

// No start or query: files are fetched at once under the name test, and fetchFiles ignores the
// cancel flag for Test.
KivMfpGetFileResult *KivScanFlow::runTest()
{
    KivMfpGetFileParam getFile(QStringLiteral("{}"));
    getFile.FileName = QStringLiteral("test");
    return fetchFiles(getFile.ToJson());
}
