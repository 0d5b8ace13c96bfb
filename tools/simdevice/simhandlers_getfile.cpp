// Get-file answers: one frame per file for common devices, the part-wise
// transfer for the R7700 family.
#include "simdevicecore.h"
#include "simhandlers.h"
#include "simr7700stream.h"
#include "simresponsebuilder.h"

namespace kivsim {
namespace simhandlers {

namespace {

// Success reply for one file; FileSize is inserted as a double, the number type of QJsonValue.
QJsonObject fileReply(const SimScanTask::FileOutcome &f)
{
    QJsonObject o = SimResponseBuilder::baseReply();
    o.insert(QStringLiteral("FileName"), f.file.name);
    o.insert(QStringLiteral("FileCount"), f.fileCount);
    o.insert(QStringLiteral("FileSize"), double(f.file.size()));
    o.insert(QStringLiteral("PartId"), f.index);
    return o;
}

QJsonObject errorReply(const SimReplyError &e)
{
    QJsonObject o = SimResponseBuilder::baseReply(e.code, e.description, e.errorDetails);
    o.insert(QStringLiteral("FileName"), QString());
    o.insert(QStringLiteral("FileCount"), 0);
    o.insert(QStringLiteral("PartId"), 0);
    return o;
}

// What one get-file request serves, copied out of the scan task so the reply is built after
// withScanTask returns.
struct Plan
{
    SimTransferMode mode = SimTransferMode::Common;
    int partSize = 4096;
    QVector<SimScanTask::FileOutcome> files;
};

Plan plan(SimDeviceCore &core)
{
    return core.withScanTask([](SimScanTask &task) {
        Plan p;
        p.mode = task.script().transfer;
        p.partSize = task.script().partSize;
        // The multi-part mode hands over every remaining file at once; any other mode takes one
        // file per request.
        if (p.mode == SimTransferMode::R7700Multi)
            p.files = task.remainingFiles();
        else
            p.files.append(task.nextFile());
        return p;
    });
}

} // namespace

void getFile(const SimRequest &req, SimDeviceCore &core, SimResponseBuilder &out)
{
    const Plan p = plan(core);
    const SimScanTask::FileOutcome &first = p.files.front();
    // Only the first file's outcome is checked for an error; an error answers with an empty file
    // name and a zero count.
    if (first.kind == SimScanTask::FileOutcome::Kind::Error) {
        out.addFrame(req.replyType(), errorReply(first.error));
        return;
    }
    if (p.mode == SimTransferMode::Common) {
        out.addFileFrame(req.replyType(), fileReply(first), first.file);
        return;
    }
    // Any mode other than Common gives all planned files, the part size and the builder's encoding
    // to one stream.
    QVector<SimR7700Stream::Entry> entries;
    for (const SimScanTask::FileOutcome &f : p.files)
        entries.append(SimR7700Stream::Entry{f.file, f.fileCount});
    out.addStream(std::make_shared<SimR7700Stream>(entries, p.partSize, out.encoding()));
}

} // namespace simhandlers
} // namespace kivsim
