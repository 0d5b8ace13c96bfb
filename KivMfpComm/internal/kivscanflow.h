#ifndef KIVMFPCOMM_INTERNAL_KIVSCANFLOW_H
#define KIVMFPCOMM_INTERNAL_KIVSCANFLOW_H

#include "kivmfpprotocol.h"
#include "kivscanpages.h"

#include <QString>
#include <QVector>
#include <memory>

class KivMfpMessage;
class KivScanLink;

// The scan flows over one connected client: start the task, follow its
// state once a second, end it, then fetch every file into the save folder
// under names built from the caller's pattern. Single scans, the three
// moments of a continuous platen scan and the R7700-family transfer share
// these steps, the page store and the result builder.
class KivScanFlow
{
public:
    enum class Kind { Single, ContinueStart, Continue, End, Test };

    KivScanFlow(KivScanLink &link, Kind kind, KivMfpScanStartParam *param, QVector<QString> &files);

    KivMfpGetFileResult *runSingle();
    KivMfpGetFileResult *runContinueStart(const QString &taskId);
    KivMfpGetFileResult *runContinue(const QString &taskId);
    KivMfpGetFileResult *runEnd(const QString &taskId, const QString &modeType);
    KivMfpGetFileResult *runTest();
    // R7700 family, once the scan has started (kivscanflow_r7700.cpp).
    KivMfpGetFileResult *runR7700(const KivMfpScanStartResult &start);

    // Query polls and file fetches of one call are bounded in count and time.
    static constexpr qint64 MaxQueryMs = 30 * 60 * 1000;
    static constexpr qint64 MaxFetchMs = 30 * 60 * 1000;

private:
    // A step either lets the flow go on or ends it with `result` (possibly null).
    struct Outcome {
        bool finished = false;
        KivMfpGetFileResult *result = nullptr;
    };
    static Outcome end(KivMfpGetFileResult *result) { return Outcome{true, result}; }
    static Outcome goOn() { return Outcome{false, nullptr}; }

    Outcome startTask(std::unique_ptr<KivMfpScanStartResult> &start);
    // Continue and end: one request on the task the start left open, then
    // the queries and the file fetch.
    KivMfpGetFileResult *runOnOpenTask(const QString &taskId, quint16 firstRequest, const char *what, bool pauseFirst,
                                       bool nameInGetFile);
    Outcome queryLoop(const QString &taskJson);
    KivMfpGetFileResult *fetchFiles(const QString &getFileJson);
    void sendLoggedRequest(quint16 type, const QString &json, const char *what);
    bool sleepUnlessCancelled(int ms);
    QString taskBody(const QString &taskId, const QString &fileName) const;
    QString targetName(const QString &deviceName) const;
    // The end of a fetch: `last` when a page came with it, else the previous
    // page's result, else a failure (no page stored is never a success).
    KivMfpGetFileResult *lastPage(std::unique_ptr<KivMfpGetFileResult> last, bool lastStored,
                                  std::unique_ptr<KivMfpGetFileResult> previous);
    KivMfpGetFileResult *r7700Error(const KivMfpGetFileResult &reply);
    // The page of one get-file reply: the file the exchange stored, named
    // `name`; the result then names the page. False when no page came.
    bool addPage(const KivMfpMessage &reply, KivMfpGetFileResult &result, const QString &name);
    // Past the pass or time limit of a fetch (both flows): the task is
    // cancelled and the last page's result fails with code 6. Null below it.
    KivMfpGetFileResult *atFetchLimit(int pass, qint64 elapsedMs, bool stored,
                                      std::unique_ptr<KivMfpGetFileResult> &last,
                                      std::unique_ptr<KivMfpGetFileResult> &previous);

    KivMfpGetFileResult *cancelledByFlag();
    // When the last exchange gave no reply because its file could not be
    // stored here: the local-write result naming the cause and the folder.
    // Null otherwise.
    KivMfpGetFileResult *storeFailure() const;

    KivScanLink &link;
    Kind kind;
    KivMfpScanStartParam *param;
    QVector<QString> &files;
    KivScanPages pages;
    bool wzEnd = false;
};

#endif // KIVMFPCOMM_INTERNAL_KIVSCANFLOW_H
