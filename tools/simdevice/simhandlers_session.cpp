// Configuration, state, print and copy answers.
#include "simdevicecore.h"
#include "simhandlers.h"
#include "simresponsebuilder.h"

namespace kivsim {
namespace simhandlers {

// Answers with a fixed identity of the simulated device; the JSON keys go out exactly as spelled
// here, so a client reading them must use that spelling.
void getConfig(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    QJsonObject o = SimResponseBuilder::baseReply();
    o.insert(QStringLiteral("DeviceName"), QStringLiteral("KIV.SIM7000.001"));
    o.insert(QStringLiteral("ServerVersion"), QStringLiteral("1.0.0"));
    o.insert(QStringLiteral("MfpModelType"), QStringLiteral("SIM7000"));
    o.insert(QStringLiteral("SystemDt"), QStringLiteral("2024-01-01 12:00:00"));
    o.insert(QStringLiteral("OsaVersion"), QStringLiteral("1.0"));
    o.insert(QStringLiteral("SeialNumber"), QStringLiteral("SIM0000001"));
    o.insert(QStringLiteral("LocalIp"), QStringLiteral("127.0.0.1"));
    o.insert(QStringLiteral("ModuleIp"), QStringLiteral("127.0.0.1"));
    o.insert(QStringLiteral("ServicePhone"), QString());
    o.insert(QStringLiteral("ServiceAddr"), QString());
    o.insert(QStringLiteral("ServiceUrl"), QString());
    o.insert(QStringLiteral("TraySelect"), 1);
    // The filled object passes through core.withReplyFields for the request type before the frame
    // is added.
    out.addFrame(req.replyType(), core.withReplyFields(req.type(), o));
}

// A fixed status of an idle device with toner and paper; nothing here reads the core's task state.
void getState(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    QJsonObject o = SimResponseBuilder::baseReply();
    o.insert(QStringLiteral("FeederSource"), QStringLiteral("empty"));
    o.insert(QStringLiteral("PlatenSource"), QStringLiteral("empty"));
    o.insert(QStringLiteral("DetectableMinWidth"), 0);
    o.insert(QStringLiteral("DetectableMinHeight"), 0);
    o.insert(QStringLiteral("CurrentMode"), QStringLiteral("scan"));
    o.insert(QStringLiteral("SpecialMode"), QStringLiteral("none"));
    o.insert(QStringLiteral("ActionType"), 0);
    o.insert(QStringLiteral("ActionUser"), QString());
    o.insert(QStringLiteral("DeviceState"), QStringLiteral("idle"));
    o.insert(QStringLiteral("PrintState"), QStringLiteral("idle"));
    o.insert(QStringLiteral("DeviceError"), 0);
    o.insert(QStringLiteral("BwTonerVolumn"), 80);
    o.insert(QStringLiteral("CTonerVolumn"), 70);
    o.insert(QStringLiteral("MTonerVolumn"), 60);
    o.insert(QStringLiteral("YTonerVolumn"), 50);
    o.insert(QStringLiteral("TraySelect"), 1);
    o.insert(QStringLiteral("Tray1PaperSize"), QStringLiteral("a4"));
    o.insert(QStringLiteral("Tray1CurPages"), 250);
    o.insert(QStringLiteral("IsEth0Ok"), true);
    o.insert(QStringLiteral("IsFtpDirOk"), true);
    o.insert(QStringLiteral("CanDoTask"), true);
    out.addFrame(req.replyType(), core.withReplyFields(req.type(), o));
}

void printStart(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    QJsonObject o = SimResponseBuilder::baseReply();
    // The task id comes from the core, and a later printQuery with that id is answered from
    // core.nextPrintStep.
    o.insert(QStringLiteral("TaskId"), core.startPrintTask());
    out.addFrame(req.replyType(), core.withReplyFields(req.type(), o));
}

void printQuery(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    const QString taskId = req.text("TaskId");
    SimTaskStep step;
    // A false return means the id is unknown; the default step then carries error 12 and its text.
    if (!core.nextPrintStep(taskId, &step)) {
        step.errorCode = 12; // task not found
        step.description = QStringLiteral("task not found");
    }
    // As in scanQuery, a step's nonzero wire type replaces the usual reply type, and the asked
    // TaskId is echoed even when unknown.
    out.addFrame(step.wireType ? step.wireType : req.replyType(), SimResponseBuilder::taskStateReply(step, taskId));
}

// The copy task id also comes from the core; no handler here reads copy state afterwards.
void copyStart(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    QJsonObject o = SimResponseBuilder::baseReply();
    // TaskType is fixed at 2 for every copy start.
    o.insert(QStringLiteral("TaskType"), 2);
    o.insert(QStringLiteral("TaskId"), core.startCopyTask());
    out.addFrame(req.replyType(), core.withReplyFields(req.type(), o));
}

// Shared by copy end, continue and cancel: each gets a plain success without looking at a task id.
void copyTask(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    out.addFrame(req.replyType(), core.withReplyFields(req.type(), SimResponseBuilder::baseReply()));
}

// Every type missing from the routing table lands here; it still answers in the request's reply
// type, so the client gets a reply frame.
void unsupported(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    // Code 2: message type not supported.
    QJsonObject o = SimResponseBuilder::baseReply(2, QStringLiteral("message type not supported"));
    out.addFrame(req.replyType(), core.withReplyFields(req.type(), o));
}

} // namespace simhandlers
} // namespace kivsim
