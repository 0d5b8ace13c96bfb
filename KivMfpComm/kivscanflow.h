#ifndef KIVSCANFLOW_H
#define KIVSCANFLOW_H

#include "kivmfpprotocol.h"
#include "kivscannaming.h"

#include <QElapsedTimer>
#include <QString>
#include <QVector>
#include <memory>

class KivMfpClinet;
class KivMfpMessage;

// The common scan flows over one connected client: start the task, follow
// its state once a second, end it, then fetch every file into the save folder
// under names built from the caller's pattern. Single scans and the three
// moments of a continuous platen scan share these steps.
class KivScanFlow
{
public:
    enum class Kind { Single, ContinueStart, Continue, End, Test };

    KivScanFlow(KivMfpClinet &client, Kind kind, KivMfpScanStartParam *param, QVector<QString> &files);

    KivMfpGetFileResult *runSingle();
    KivMfpGetFileResult *runContinueStart(const QString &taskId);
    KivMfpGetFileResult *runContinue(const QString &taskId);
    KivMfpGetFileResult *runEnd(const QString &taskId, const QString &modeType);
    KivMfpGetFileResult *runTest();

    // Query polls and file fetches of one call are bounded in count and time.
    static constexpr int MaxQueryPolls = 3600;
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
    KivMfpMessage *readPast();
    Outcome queryLoop(const QString &taskJson);
    KivMfpGetFileResult *fetchFiles(const QString &getFileJson);
    void sendLoggedRequest(quint16 type, const QString &json, const char *what);
    bool sleepUnlessCancelled(int ms);
    QString taskBody(const QString &taskId, const QString &fileName) const;
    QString storePage(KivMfpGetFileResult &reply, int pageInCall);

    KivMfpGetFileResult *cancelledByFlag();
    static KivMfpGetFileResult *newResult(int code, const QString &description, const QString &details);

    KivMfpClinet &client;
    Kind kind;
    KivMfpScanStartParam *param;
    QVector<QString> &files;
    bool wzEnd = false;
};

#endif // KIVSCANFLOW_H
