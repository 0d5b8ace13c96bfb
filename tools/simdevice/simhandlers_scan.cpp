// Scan task answers: start, query, end, continue, cancel.
#include "simdevicecore.h"
#include "simhandlers.h"
#include "simresponsebuilder.h"

namespace kivsim {
namespace simhandlers {

namespace {

// Error code answered for an unknown scan task id, the same number printQuery uses.
constexpr int kTaskNotFound = 12;

// A device that cannot make the document it was asked for.
constexpr int kServiceFileFailed = 1283;

// Base reply with code 12; callers add the fields their request type expects.
QJsonObject taskNotFound()
{
    return SimResponseBuilder::baseReply(kTaskNotFound, QStringLiteral("task not found"));
}

// What the scan hands out when the request asks for a document: the document
// made of the pages (true), or the pages as they are (false, `delivered`
// untouched); a document that cannot be made sets `refused`.
bool documentAsked(const SimRequest &req, SimDeviceCore &core, QVector<SimServedFile> *delivered,
                   SimReplyError *refused)
{
    // Copied out of the scan task so the document can be made after its lock is released.
    struct Pages
    {
        bool asAsked;
        QVector<SimServedFile> files;
    };
    const Pages pages = core.withScanTask([](SimScanTask &task) {
        const SimScanScript &script = task.script();
        // A scripted refusal of the start comes first.
        return Pages{script.delivery == SimDelivery::AsAsked && script.startError.code == 0, script.files};
    });
    const SimDocumentKind kind = SimDocuments::kindOf(req.text("FileFormat"));
    // False leaves the task to serve its own pages: the script does not deliver as asked, a start
    // error is scripted, the format names plain pages, or there are no pages.
    if (!pages.asAsked || kind == SimDocumentKind::Pages || pages.files.isEmpty())
        return false;
    // Made outside the scan task's lock: status queries go on meanwhile.
    QString error;
    const int dpi = SimDocuments::dpiOf(req.body.value(QStringLiteral("Resolution")).toInt());
    const SimServedFile document = core.documents().make(kind, pages.files, dpi, &error);
    // A non-empty error message is what marks a failed make, whatever document came back.
    if (!error.isEmpty()) {
        *refused = SimReplyError{kServiceFileFailed, error, QStringLiteral("the document of the pages was not made")};
        return true;
    }
    *delivered = {document};
    return true;
}

} // namespace

void scanStart(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    QVector<SimServedFile> document;
    SimReplyError refused;
    const bool asDocument = documentAsked(req, core, &document, &refused);
    // Checked before the task starts, so a document that cannot be made leaves no task behind.
    if (refused.code != 0) {
        out.addFrame(req.replyType(), SimResponseBuilder::baseReply(refused.code, refused.description, refused.errorDetails));
        return;
    }
    struct Started
    {
        SimScanTask::StartOutcome outcome;
        QString fileName;
        int taskType;
    };
    // The start and the script's file name and task type are read in one call, so they come from
    // the same script.
    const Started s = core.withScanTask([&](SimScanTask &task) {
        return Started{task.start(req.body, asDocument ? &document : nullptr), task.script().fileName,
                       task.script().taskType};
    });
    // A start error answers with its code and texts only, no task fields.
    if (s.outcome.error.code != 0) {
        const SimReplyError &e = s.outcome.error;
        out.addFrame(req.replyType(), SimResponseBuilder::baseReply(e.code, e.description, e.errorDetails));
        return;
    }
    QJsonObject o = SimResponseBuilder::baseReply();
    o.insert(QStringLiteral("TaskType"), s.taskType);
    o.insert(QStringLiteral("TaskId"), s.outcome.taskId);
    o.insert(QStringLiteral("FileName"), s.fileName);
    // PagesPerFile echoes the request, 0 when absent or not a number.
    o.insert(QStringLiteral("PagesPerFile"), req.body.value(QStringLiteral("PagesPerFile")).toInt(0));
    // The reply passes through core.withReplyFields for the request type before it is added.
    out.addFrame(req.replyType(), core.withReplyFields(req.type(), o));
}

void scanQuery(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    const QString taskId = req.text("TaskId");
    const SimScanTask::QueryOutcome q =
        core.withScanTask([&](SimScanTask &task) { return task.query(taskId); });
    // An unknown task id still answers with every query field: empty State, the asked TaskId and
    // zero pages.
    if (!q.known) {
        QJsonObject o = taskNotFound();
        o.insert(QStringLiteral("State"), QString());
        o.insert(QStringLiteral("TaskId"), taskId);
        o.insert(QStringLiteral("PageCount"), 0);
        out.addFrame(req.replyType(), o);
        return;
    }
    // A nonzero wire type on the step replaces the usual reply type.
    out.addFrame(q.step.wireType ? q.step.wireType : req.replyType(),
                 SimResponseBuilder::taskStateReply(q.step, taskId, q.originalSource));
}

void scanEnd(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    const QString taskId = req.text("TaskId");
    // end returns whether the task id was known; a known id gets a plain success, an unknown one
    // code 12.
    const bool known = core.withScanTask([&](SimScanTask &task) { return task.end(taskId); });
    out.addFrame(req.replyType(), known ? core.withReplyFields(req.type(), SimResponseBuilder::baseReply())
                                        : taskNotFound());
}

void scanContinue(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    const QString taskId = req.text("TaskId");
    // Same shape as scanEnd, with continueTask deciding whether the id is known.
    const bool known = core.withScanTask([&](SimScanTask &task) { return task.continueTask(taskId); });
    out.addFrame(req.replyType(), known ? core.withReplyFields(req.type(), SimResponseBuilder::baseReply())
                                        : taskNotFound());
}

void scanCancel(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    const QString taskId = req.text("TaskId");
    // Same shape as scanEnd, with cancel deciding whether the id is known.
    const bool known = core.withScanTask([&](SimScanTask &task) { return task.cancel(taskId); });
    out.addFrame(req.replyType(), known ? core.withReplyFields(req.type(), SimResponseBuilder::baseReply())
                                        : taskNotFound());
}

} // namespace simhandlers
} // namespace kivsim
