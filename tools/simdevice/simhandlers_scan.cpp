// Scan task answers: start, query, end, continue, cancel.
#include "simdevicecore.h"
#include "simhandlers.h"
#include "simresponsebuilder.h"

namespace kivsim {
namespace simhandlers {

namespace {

constexpr int kTaskNotFound = 12;

QJsonObject taskNotFound()
{
    return SimResponseBuilder::baseReply(kTaskNotFound, QStringLiteral("task not found"));
}

} // namespace

void scanStart(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    struct Started
    {
        SimScanTask::StartOutcome outcome;
        QString fileName;
        int taskType;
    };
    const Started s = core.withScanTask([&](SimScanTask &task) {
        return Started{task.start(req.body), task.script().fileName, task.script().taskType};
    });
    if (s.outcome.error.code != 0) {
        const SimReplyError &e = s.outcome.error;
        out.addFrame(req.replyType(), SimResponseBuilder::baseReply(e.code, e.description, e.errorDetails));
        return;
    }
    QJsonObject o = SimResponseBuilder::baseReply();
    o.insert(QStringLiteral("TaskType"), s.taskType);
    o.insert(QStringLiteral("TaskId"), s.outcome.taskId);
    o.insert(QStringLiteral("FileName"), s.fileName);
    o.insert(QStringLiteral("PagesPerFile"), req.body.value(QStringLiteral("PagesPerFile")).toInt(0));
    out.addFrame(req.replyType(), core.withReplyFields(req.type(), o));
}

void scanQuery(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    const QString taskId = req.text("TaskId");
    const SimScanTask::QueryOutcome q =
        core.withScanTask([&](SimScanTask &task) { return task.query(taskId); });
    if (!q.known) {
        QJsonObject o = taskNotFound();
        o.insert(QStringLiteral("State"), QString());
        o.insert(QStringLiteral("TaskId"), taskId);
        o.insert(QStringLiteral("PageCount"), 0);
        out.addFrame(req.replyType(), o);
        return;
    }
    out.addFrame(q.step.wireType ? q.step.wireType : req.replyType(),
                 SimResponseBuilder::taskStateReply(q.step, taskId, q.originalSource));
}

void scanEnd(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    const QString taskId = req.text("TaskId");
    const bool known = core.withScanTask([&](SimScanTask &task) { return task.end(taskId); });
    out.addFrame(req.replyType(), known ? core.withReplyFields(req.type(), SimResponseBuilder::baseReply())
                                        : taskNotFound());
}

void scanContinue(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    const QString taskId = req.text("TaskId");
    const bool known = core.withScanTask([&](SimScanTask &task) { return task.continueTask(taskId); });
    out.addFrame(req.replyType(), known ? core.withReplyFields(req.type(), SimResponseBuilder::baseReply())
                                        : taskNotFound());
}

void scanCancel(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    const QString taskId = req.text("TaskId");
    const bool known = core.withScanTask([&](SimScanTask &task) { return task.cancel(taskId); });
    out.addFrame(req.replyType(), known ? core.withReplyFields(req.type(), SimResponseBuilder::baseReply())
                                        : taskNotFound());
}

} // namespace simhandlers
} // namespace kivsim
