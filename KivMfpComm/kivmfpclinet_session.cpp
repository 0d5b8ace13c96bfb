// Session operations: configuration, state, cancel, print and copy.
#include "kivmfpclinet.h"

#include "kivcommlog.h"
#include "kivutil.h"

#include <QDebug>
#include <QElapsedTimer>
#include <memory>

namespace {
// Replies of other types read past before giving up on the one asked for.
constexpr int MaxRepliesReadPast = 64;
// A print job is followed for at most this long, polling once a second.
constexpr int MaxPrintPolls = 1800;
constexpr qint64 MaxPrintPollMs = 30 * 60 * 1000;

using MessagePtr = std::unique_ptr<KivMfpMessage>;

// Builds a caller-owned result from the three common fields of a reply's JSON text.
KivMfpBaseResult *baseResultFrom(const QString &json)
{
    auto *result = new KivMfpBaseResult();
    result->ErrorCode = KivUtil::ParseJsonValue(json, QStringLiteral("ErrorCode")).toInt();
    result->Description = KivUtil::ParseJsonValue(json, QStringLiteral("Description"));
    result->ErrorDetails = KivUtil::ParseJsonValue(json, QStringLiteral("ErrorDetails"));
    return result;
}
} // namespace

// Sends one request and returns a caller-owned Result built from the first reply whose type equals
// the type sent. Replies of other types are logged and skipped by reading again without sending;
// with MaxRepliesReadPast at 64 the loop inspects at most 65 mismatched replies (readPast 0 to 64)
// before giving up, and a null read also ends it with nullptr.
template <typename Result>
Result *KivMfpClinet::readMatchingReply(KivMfpMsgType type, const QString &json, const char *what)
{
    MessagePtr reply(Request(type, json, QString()));
    if (!reply) {
        KIVCOMM_LOG_ERROR("get {} is null", what);
        return nullptr;
    }
    for (int readPast = 0; reply; ++readPast) {
        if (reply->type == type) {
            KIVCOMM_LOG_INFO("get {}: send type {:#06x} recv type {:#06x}", what, quint16(type), quint16(reply->type));
            return new Result(reply->json);
        }
        KIVCOMM_LOG_WARN("get {} type not same send type is {:#06x} recv type is {:#06x} json is {}", what, quint16(type),
                     quint16(reply->type), reply->json.toStdString());
        if (readPast >= MaxRepliesReadPast)
            break;
        // R7700 over libusb needs its own reader, as in ScanLink::readNextReply.
        if (deviceType == 2 && isLibUsb) {
            QByteArray data;
            unsigned short frameType = 0;
            reply.reset(r7700LinuxUsbOnlyRead(data, 8192, frameType));
        } else {
            reply.reset(RequestOnlyRead(nullptr));
        }
    }
    KIVCOMM_LOG_ERROR("get {} read ret null then quit", what);
    return nullptr;
}

KivMfpGetConfigResult *KivMfpClinet::GetDeviceConfig(QString keywords, QString clientVersion)
{
    // The parameter object starts from an empty JSON object and its fields are filled before
    // ToJson serialises it.
    KivMfpGetConfigParam body(QStringLiteral("{}"));
    body.Keywords = keywords;
    body.ClientVersion = clientVersion;
    return readMatchingReply<KivMfpGetConfigResult>(MsgGetConfig, body.ToJson(), "device config");
}

KivMfpGetDeviceStateResult *KivMfpClinet::GetDeviceState(QString keywords, bool checkMachineState)
{
    KivMfpGetStateParam body(QStringLiteral("{}"));
    body.Keywords = keywords;
    body.CheckMachineState = checkMachineState;
    return readMatchingReply<KivMfpGetDeviceStateResult>(MsgGetState, body.ToJson(), "device state");
}

// Shared by the copy task calls: sends the task id with an empty file name and parses whatever
// reply comes back, without checking its type.
KivMfpBaseResult *KivMfpClinet::taskRequest(KivMfpMsgType type, const QString &taskId)
{
    KivMfpTaskParam body(QStringLiteral("{}"));
    body.TaskId = taskId;
    body.FileName = QString();
    MessagePtr reply(Request(type, body.GetJson(), QString()));
    return reply ? baseResultFrom(reply->json) : nullptr;
}

KivMfpBaseResult *KivMfpClinet::CancelScan(const QString &taskId)
{
    KIVCOMM_LOG_INFO("cacel scan taskid {}", taskId.toStdString());
    // Clearing the flag before sending means ScanLink::cancelRequested reads false afterwards
    // unless the client is exiting.
    cancelScan = false;
    KivMfpTaskParam body(QStringLiteral("{}"));
    body.TaskId = taskId;
    body.FileName = QString();
    MessagePtr reply(Request(MsgScanCancel, body.GetJson(), QString()));
    if (!reply) {
        KIVCOMM_LOG_ERROR("cancel scan ret null");
        return nullptr;
    }
    KIVCOMM_LOG_INFO("cacel scan ret msgType is {:#06x} json is {}", quint16(reply->type), reply->json.toStdString());
    KivMfpBaseResult *result = baseResultFrom(reply->json);
    // A reply of another type still yields a result with that reply's ErrorCode, but its
    // description and details are replaced to mark the cancel.
    if (reply->type != MsgScanCancel) {
        KIVCOMM_LOG_WARN("cacel scan get data msgtype check");
        result->Description = QStringLiteral("scan cacel");
        result->ErrorDetails = QStringLiteral("query ret scan cacel");
    }
    return result;
}

// Starts a print of filePath, then follows the task until it ends, a query gets no reply, or a
// limit is hit. The start result is returned however the following ended; the query states are
// only logged.
KivMfpPrintStartResult *KivMfpClinet::PrintFile(KivMfpPrintStartParam *param, const QString &filePath)
{
    if (!param)
        return nullptr;
    MessagePtr reply(Request(MsgPrintStart, param->ToJson(), filePath));
    if (!reply)
        return nullptr;
    auto *result = new KivMfpPrintStartResult(reply->json);
    // A refused start is returned at once, without polling.
    if (result->ErrorCode != 0)
        return result;

    KivMfpTaskParam poll(QStringLiteral("{}"));
    poll.TaskId = result->TaskId;
    poll.FileName = QString();
    const QString pollJson = poll.GetJson();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int polls = 0;; ++polls) {
        MessagePtr state(Request(MsgPrintQuery, pollJson, QString()));
        if (!state) {
            KIVCOMM_LOG_ERROR("print task {} query got no reply; stop following it", result->TaskId.toStdString());
            break;
        }
        // The print query reply is parsed with the scan query result type, which supplies State
        // and PageCount.
        KivMfpScanQueryStateResult query(state->json);
        qDebug() << state->json << "stat=" << query.State << " has print:" << query.PageCount;
        if (query.State == QLatin1String("FINISHED") || query.State == QLatin1String("CANCELED"))
            break;
        // polls + 1 counts the query just made: with MaxPrintPolls at 1800, the 1800th unfinished
        // reply ends the loop without a further sleep.
        if (polls + 1 >= MaxPrintPolls || elapsed.elapsed() >= MaxPrintPollMs) {
            KIVCOMM_LOG_ERROR("print task {} still {} after {} polls; stop following it", result->TaskId.toStdString(),
                          query.State.toStdString(), polls + 1);
            break;
        }
        KivUtil::SleepMs(1000);
    }
    return result;
}

KivMfpCopyStartResult *KivMfpClinet::StartCopy(KivMfpCopyStartParam *param)
{
    if (!param)
        return nullptr;
    MessagePtr reply(Request(MsgCopyStart, param->ToJson(), QString()));
    // Only the start request is sent; the copy task is not followed here, unlike a print.
    return reply ? new KivMfpCopyStartResult(reply->json) : nullptr;
}

KivMfpBaseResult *KivMfpClinet::CancelCopy(const QString &taskId)
{
    return taskRequest(MsgCopyCancel, taskId);
}

KivMfpBaseResult *KivMfpClinet::ContinueCopy(const QString &taskId)
{
    return taskRequest(MsgCopyContinue, taskId);
}

KivMfpBaseResult *KivMfpClinet::EndScanCopy(const QString &taskId)
{
    return taskRequest(MsgCopyEnd, taskId);
}
