/*
 * Plays a scripted scan task. Start resets the per-task counters and cursors and picks a task id.
 * Query walks the current step list one step per call. End and continue switch to the script's end
 * or continue steps when the task holds, and get-file requests hand out the delivered files in
 * order. Query, end, continue and cancel first check the id against the current task, so an
 * unknown id leaves the state as it was.
 */
#include "simscantask.h"

namespace kivsim {

namespace {
const QString kScanned = QStringLiteral("SCANNED");
const QString kCanceled = QStringLiteral("CANCELED");
} // namespace

void SimScanTask::setScript(const SimScanScript &script)
{
    m_script = script;
    // The whole status is cleared, start count and task id included, so no earlier id stays
    // current.
    m_status = SimScanStatus();
    m_phase = Phase::Main;
    m_cursor = 0;
    m_lastPages = 0;
    m_nextFile = 0;
    m_delivered = script.files;
}

SimScanTask::StartOutcome SimScanTask::start(const QJsonObject &request, const QVector<SimServedFile> *delivered)
{
    StartOutcome out;
    if (m_script.startError.code != 0) {
        out.error = m_script.startError;
        return out;
    }
    ++m_status.starts;
    // Without a scripted id the id numbers the starts: the third accepted start gives "task-3".
    const QString id = m_script.taskId.isEmpty() ? QStringLiteral("task-%1").arg(m_status.starts)
                                                 : m_script.taskId;
    // Only the start count survives the status reset below; every other field starts fresh per
    // start.
    const int starts = m_status.starts;
    m_status = SimScanStatus();
    m_status.starts = starts;
    m_status.taskId = id;
    m_status.nextScanDialog = request.value(QStringLiteral("NextScanDialog")).toBool(false);
    m_originalSource = request.value(QStringLiteral("OriginalSource")).toString();
    m_phase = Phase::Main;
    m_cursor = 0;
    m_lastPages = 0;
    m_nextFile = 0;
    // `delivered` replaces the script's files for get-file only; page counts still come from the
    // script's files through resolvePages.
    m_delivered = delivered ? *delivered : m_script.files;
    out.taskId = id;
    return out;
}

bool SimScanTask::isCurrent(const QString &taskId) const
{
    // An empty current id matches nothing, so before any start every query is unknown, even one
    // with an empty id.
    return !m_status.taskId.isEmpty() && taskId == m_status.taskId;
}

bool SimScanTask::isHeld() const
{
    switch (m_script.hold) {
    case SimHoldMode::Always: return true;
    case SimHoldMode::Never: return false;
    case SimHoldMode::FromRequest: break;
    }
    return m_status.nextScanDialog;
}

const QVector<SimTaskStep> &SimScanTask::currentSteps() const
{
    switch (m_phase) {
    case Phase::Continue: return m_script.continueSteps;
    case Phase::End: return m_script.endSteps;
    case Phase::Main: break;
    }
    return m_script.steps;
}

int SimScanTask::resolvePages(int pages) const
{
    // Pages scanned, however many files they were delivered in.
    return pages < 0 ? m_script.files.size() : pages;
}

SimScanTask::QueryOutcome SimScanTask::query(const QString &taskId)
{
    QueryOutcome out;
    if (!isCurrent(taskId))
        return out;
    out.known = true;
    out.originalSource = m_originalSource;
    ++m_status.queries;

    // A canceled task answers CANCELED with the page count of the last answered step, however many
    // queries follow.
    if (m_status.canceled) {
        out.step = SimTaskStep::of(kCanceled, m_lastPages);
        return out;
    }
    const QVector<SimTaskStep> &steps = currentSteps();
    if (steps.isEmpty()) {
        // An empty step list answers FINISHED with every script file counted as a page.
        out.step = SimTaskStep::of(QStringLiteral("FINISHED"), resolvePages(-1));
        return out;
    }
    // Clamping makes the last step repeat once the cursor has reached it.
    const int at = qMin(m_cursor, steps.size() - 1);
    out.step = steps.at(at);
    out.step.pageCount = resolvePages(out.step.pageCount);
    m_lastPages = out.step.pageCount;

    // After the end request the task runs out by itself.
    const bool holdsHere = isHeld() && m_phase != Phase::End && out.step.state == kScanned
                           && out.step.pageCount > 0;
    // While held on a SCANNED step with pages the cursor stays, so that step answers every query
    // until continue or end; otherwise the cursor moves on, never past the last step.
    if (!holdsHere && m_cursor < steps.size() - 1)
        ++m_cursor;
    return out;
}

bool SimScanTask::end(const QString &taskId)
{
    if (!isCurrent(taskId))
        return false;
    ++m_status.ends;
    // A task that does not hold, or is already ending, only counts the request; entering the end
    // phase restarts at its first step.
    if (isHeld() && m_phase != Phase::End) {
        m_phase = Phase::End;
        m_cursor = 0;
    }
    return true;
}

bool SimScanTask::continueTask(const QString &taskId)
{
    if (!isCurrent(taskId))
        return false;
    ++m_status.continues;
    // Continue after end is ignored, so an ending task never returns to the continue steps; each
    // accepted continue replays them from the first.
    if (isHeld() && m_phase != Phase::End) {
        m_phase = Phase::Continue;
        m_cursor = 0;
    }
    return true;
}

bool SimScanTask::cancel(const QString &taskId)
{
    if (!isCurrent(taskId))
        return false;
    m_status.canceled = true;
    return true;
}

SimScanTask::FileOutcome SimScanTask::nextFile()
{
    FileOutcome out;
    ++m_status.getFileRequests;
    if (m_status.canceled) {
        // Cancel takes precedence over scripted errors and files left, though the request is still
        // counted.
        out.error = SimReplyError{9, QStringLiteral("Task Canceled"), QString()};
        return out;
    }
    // Errors are keyed on the request number counted above, so a failing request 2 serves no file
    // and that same file comes on request 3.
    const auto scripted = m_script.getFileErrors.constFind(m_status.getFileRequests);
    if (scripted != m_script.getFileErrors.constEnd()) {
        out.error = scripted.value();
        return out;
    }
    if (m_nextFile >= m_delivered.size()) {
        out.error = m_script.afterLastFile;
        return out;
    }
    out.kind = FileOutcome::Kind::File;
    out.file = m_delivered.at(m_nextFile);
    out.index = m_nextFile + 1;
    // The count covers this file and the ones after it: with three files the first reply says 3,
    // the last says 1.
    out.fileCount = m_delivered.size() - m_nextFile;
    ++m_nextFile;
    ++m_status.filesServed;
    return out;
}

QVector<SimScanTask::FileOutcome> SimScanTask::remainingFiles()
{
    QVector<FileOutcome> out;
    // One pass per file left, plus the error or end answer.
    const int bound = m_delivered.size() - m_nextFile + 1;
    for (int i = 0; i < bound; ++i) {
        const bool first = out.isEmpty();
        // After the first pass the loop stops once all files are served, so the after-last-file
        // error is only returned when no file was left at the call.
        if (!first && m_nextFile >= m_delivered.size())
            break;
        // Undone before nextFile counts again, so a whole transfer counts as one request and its
        // number never meets a new scripted error.
        if (!first)
            --m_status.getFileRequests; // one request covers the whole transfer
        FileOutcome f = nextFile();
        out.append(f);
        // An error, scripted or for cancel, becomes the list's last entry.
        if (f.kind == FileOutcome::Kind::Error)
            break;
    }
    return out;
}

} // namespace kivsim
