#ifndef KIVMFPCOMM_INTERNAL_KIVSCANLINK_H
#define KIVMFPCOMM_INTERNAL_KIVSCANLINK_H

#include <QString>

class KivMfpMessage;
class KivMfpScanStartResult;

// What a scan flow may do with the device client: exchanges, the task's
// identity and the caller's cancel request. The flows see nothing else of
// the client, so its fields stay its own.
class KivScanLink
{
public:
    virtual ~KivScanLink() = default;

    // One exchange; the reply (null: none) belongs to the caller. A get-file
    // reply's filePath is the file this exchange stored, empty when none.
    virtual KivMfpMessage *request(quint16 type, const QString &json) = 0;
    // The next reply without a request, to read past replies of other types.
    virtual KivMfpMessage *readNextReply() = 0;
    // Why the last exchange gave no reply.
    virtual QString lastError() const = 0;
    // The system's text when the last exchange gave no reply because its
    // file could not be stored on this computer; empty otherwise.
    virtual QString lastStoreError() const = 0;
    // Asks the device to cancel the current task; the answer is only logged.
    virtual void stopTask() = 0;

    // Task queries one call may send before it gives the task up.
    virtual int maxQueryPolls() const = 0;

    virtual QString saveDir() const = 0;
    virtual bool cancelRequested() const = 0;
    virtual void clearCancelRequest() = 0;
    virtual void setTaskId(const QString &taskId) = 0;
    // The start reply of a continuous scan, kept for its later calls.
    virtual void keepStartReply(const KivMfpScanStartResult &start) = 0;
    virtual QString keptStartTaskId() const = 0;
    virtual void setScanFileName(const QString &name) = 0;

    // R7700 family: each file of a transfer, by request or from the read-ahead.
    virtual bool isR7700() const = 0;
    virtual bool isMultiScan() const = 0;
    virtual void beginR7700Transfer() = 0;
    virtual KivMfpMessage *nextR7700File(const KivMfpMessage &request) = 0;
    virtual bool r7700TransferEnded() const = 0;
    virtual void endR7700Transfer() = 0;
};

#endif // KIVMFPCOMM_INTERNAL_KIVSCANLINK_H
