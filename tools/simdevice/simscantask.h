#ifndef KIVSIM_SIMSCANTASK_H
#define KIVSIM_SIMSCANTASK_H

#include "simscript.h"

#include <QJsonObject>

namespace kivsim {

// What a test can read about the scan task the device plays.
struct SimScanStatus
{
    QString taskId;         // empty before the first start
    int starts = 0;         // accepted scan starts
    int queries = 0;        // queries that named the task
    int continues = 0;      // continue requests that named the task
    int ends = 0;           // end requests that named the task
    bool canceled = false;
    int getFileRequests = 0;
    int filesServed = 0;
    bool nextScanDialog = false; // as the start request asked
};

// The scan task the device plays back: no sockets here, only the state
// machine. Not thread-safe; the device core holds it under its lock.
class SimScanTask
{
public:
    void setScript(const SimScanScript &script);
    const SimScanScript &script() const { return m_script; }
    SimScanStatus status() const { return m_status; }

    struct StartOutcome
    {
        SimReplyError error;
        QString taskId;
    };
    // `delivered`: what this task hands out in place of the script's files
    // (a document made of them); null: the files.
    StartOutcome start(const QJsonObject &request, const QVector<SimServedFile> *delivered = nullptr);

    struct QueryOutcome
    {
        bool known = false;
        SimTaskStep step; // pageCount already resolved
        QString originalSource;
    };
    QueryOutcome query(const QString &taskId);

    bool end(const QString &taskId);
    bool continueTask(const QString &taskId);
    bool cancel(const QString &taskId);

    struct FileOutcome
    {
        enum class Kind { File, Error };
        Kind kind = Kind::Error;
        SimServedFile file;
        int fileCount = 0; // files left including this one
        int index = 0;     // 1-based position among the served files
        SimReplyError error;
    };
    // The answer to the next get-file request.
    FileOutcome nextFile();
    // Every file not yet served, for a multi-file transfer (stops at the
    // first scripted error, which is returned as the last entry).
    QVector<FileOutcome> remainingFiles();

private:
    enum class Phase { Main, Continue, End };

    bool isCurrent(const QString &taskId) const;
    bool isHeld() const;
    const QVector<SimTaskStep> &currentSteps() const;
    int resolvePages(int pages) const;

    SimScanScript m_script;
    SimScanStatus m_status;
    Phase m_phase = Phase::Main;
    int m_cursor = 0;
    int m_lastPages = 0;
    int m_nextFile = 0;
    QVector<SimServedFile> m_delivered; // handed out by get-file; the pages unless a document replaced them
    QString m_originalSource;
};

} // namespace kivsim

#endif
