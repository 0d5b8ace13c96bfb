// R7700-family scan flow: once the scan has started, ask for files until the
// device has delivered the last one, name each from the caller's pattern, and
// stop the task on errors and at the pass limit. The task state is never
// queried: the device answers each get-file request with the next file, and a
// multi-scan device sends all files in one transfer.
#include "kivscanflow.h"

#include "kivcommlog.h"
#include "kivmfpclinet.h"
#include "kivmfpclinet_r7700naming.h"
#include "kivreceivedfile.h"
#include "kivscanlink.h"

#include <QElapsedTimer>

namespace {
using MessagePtr = std::unique_ptr<KivMfpMessage>;
using ResultPtr = std::unique_ptr<KivMfpGetFileResult>;
} // namespace

// The error result of a get-file reply with a non-zero code. A task cancelled
// on the device takes back the pages of this scan; any other error stops the
// task and leaves the pages received so far.
KivMfpGetFileResult *KivScanFlow::r7700Error(const KivMfpGetFileResult &reply)
{
    KivMfpGetFileResult *result = KivScanResult::make(reply.ErrorCode, reply.Description, reply.ErrorDetails);
    KIVCOMM_LOG_ERROR("R7700 get-file error {}: {} {}", reply.ErrorCode, reply.Description.toStdString(),
                      reply.ErrorDetails.toStdString());
    if (reply.Description.contains(QLatin1String("Canceled"))) {
        result->ErrorCode = 9;
        result->Description.clear();
        pages.removeAll();
        return result;
    }
    link.stopTask();
    return result;
}

KivMfpGetFileResult *KivScanFlow::runR7700(const KivMfpScanStartResult &start)
{
    link.beginR7700Transfer();
    link.setTaskId(start.TaskId);
    const auto finish = [this](KivMfpGetFileResult *result) {
        link.endR7700Transfer();
        return result;
    };
    if (!param)
        return finish(KivScanResult::make(269, QString(), QStringLiteral("no scan parameters")));
    if (param->FileName.isEmpty())
        param->FileName = QStringLiteral("temp");

    KivMfpGetFileParam body(QStringLiteral("{}"));
    body.FileName = start.FileName;
    const KivMfpMessage request(MsgGetFile, body.ToJson());
    ResultPtr previous;
    QElapsedTimer elapsed;
    elapsed.start();

    // Ends at the latest in pass MaxScanPasses + 1, which stops the task.
    for (int pass = 1;; ++pass) {
        if (link.cancelRequested()) {
            link.clearCancelRequest();
            KIVCOMM_LOG_INFO("R7700 scan cancelled by the cancel flag");
            return finish(KivScanResult::make(9, QString(), QStringLiteral("usb do cacel scan")));
        }
        const MessagePtr reply(link.nextR7700File(request));
        if (!reply) {
            if (KivMfpGetFileResult *local = storeFailure())
                return finish(local);
            return finish(KivScanResult::make(270, QStringLiteral("scan fail ret null "),
                                              QStringLiteral("get file over time")));
        }

        ResultPtr file(new KivMfpGetFileResult(reply->json));
        if (file->ErrorCode != 0)
            return finish(r7700Error(*file));
        const QString deviceName = KivReceivedFile::plainFileName(file->FileName);
        const bool stored =
            addPage(*reply, *file, KivR7700Naming::pageName(param->FileName, deviceName, link.isMultiScan(), pass));
        if (KivMfpGetFileResult *limit = atFetchLimit(pass, elapsed.elapsed(), stored, file, previous))
            return finish(limit);
        // "FileSize" counts the bytes of one part in this family, so it
        // cannot mark the last file; FileCount and the transfer's end do.
        const bool lastFile = link.isMultiScan() ? link.r7700TransferEnded() : file->FileCount == 1;
        if (lastFile)
            return finish(lastPage(std::move(file), stored, std::move(previous)));
        if (stored)
            previous = std::move(file);
    }
}
