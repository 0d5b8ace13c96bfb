#ifndef KIVSIM_SIMSCRIPT_H
#define KIVSIM_SIMSCRIPT_H

#include "simservedfile.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

// What a test tells the simulated device to do. Plain values, copied into the
// device under its lock.
namespace kivsim {

// Request types the device knows (the codes of the device protocol).
namespace simtype {
constexpr quint16 kGetConfig = 0x0004;
constexpr quint16 kGetState = 0x0006;
constexpr quint16 kCopyStart = 0x0100;
constexpr quint16 kCopyEnd = 0x0102;
constexpr quint16 kCopyContinue = 0x0103;
constexpr quint16 kCopyCancel = 0x0104;
constexpr quint16 kPrintStart = 0x0200;
constexpr quint16 kPrintQuery = 0x0201;
constexpr quint16 kScanStart = 0x0300;
constexpr quint16 kScanQuery = 0x0301;
constexpr quint16 kScanEnd = 0x0302;
constexpr quint16 kScanContinue = 0x0303;
constexpr quint16 kScanCancel = 0x0304;
constexpr quint16 kGetFile = 0x0305;
constexpr quint16 kAnyType = 0xFFFF; // fault rules: every request type
// Wire types the device sends of its own accord (R7700 family).
constexpr quint16 kWireFileData = 0x8305;
constexpr quint16 kWirePanelCancel = 0x8308;
constexpr quint16 kWireTransferEnd = 0x8309;
} // namespace simtype

// One frame of a scripted response. wireType 0 means "request type | 0x8000";
// encoding -1 means the device's usual choice for this reply. File bytes are
// complemented for encoding 1 like a common get-file reply, unless rawFile is
// set (R7700-family frames carry them raw).
struct SimReplyFrame
{
    quint16 wireType = 0;
    QByteArray json = "{}";
    QByteArray file;
    int encoding = -1;
    bool rawFile = false;

    static SimReplyFrame of(quint16 wireType, const QByteArray &json, const QByteArray &file = QByteArray(),
                            int encoding = -1, bool rawFile = false)
    {
        SimReplyFrame f;
        f.rawFile = rawFile;
        f.wireType = wireType;
        f.json = json;
        f.file = file;
        f.encoding = encoding;
        return f;
    }
};

// Replaces the device's own answer to one request.
struct SimScriptedResponse
{
    QVector<SimReplyFrame> frames; // may be empty: no answer at all
    bool closeAfter = false;       // close the connection once written

    static SimScriptedResponse of(const QVector<SimReplyFrame> &frames, bool closeAfter = false)
    {
        SimScriptedResponse r;
        r.frames = frames;
        r.closeAfter = closeAfter;
        return r;
    }
};

enum class SimFault {
    Noise,             // noise bytes before the reply
    StaleReply,        // a reply of another type first
    WrongTrailer,      // the reply's last trailer is not 55 AA
    UnknownEncoding,   // encoding field 7, then the connection closes
    CloseWithoutReply, // close right after the request arrives
    HugeLength,        // total length of about 3 GB, a little data, then close
    TinySegments,      // the reply written in pieces of 1-3 bytes with pauses
    SlowReply,         // the reply held back for the rule's delayMs, then written whole
    // Hostile replies (simhostilefaults.h).
    FileWithoutBytes,  // the reply names its file but carries no file bytes
    DuplicateFileName, // "FileName" twice: the rule's fileName first, the file's own name second
    BadJson,           // the reply's JSON text does not parse
    JunkForever,       // no reply: bytes without a frame start, until the client goes away
};

// Misbehave on requests of one type: skip the first `skip` matching requests,
// then misbehave `times` times (-1: every time from then on).
struct SimFaultRule
{
    quint16 requestType = simtype::kAnyType;
    SimFault fault = SimFault::Noise;
    int skip = 0;
    int times = 1;
    quint16 staleWireType = 0; // StaleReply: wire type of the stale frame (0: a sensible other type)
    QString fileName = QStringLiteral("decoy.jpg"); // DuplicateFileName: the first "FileName"
    int delayMs = 3000;      // SlowReply: how long the reply is held back
};

// One answer to a task query (scan 0x0301 or print 0x0201).
struct SimTaskStep
{
    QString state;
    int pageCount = 0; // -1: the number of files the scan serves
    int errorCode = 0;
    QString description;
    QString errorDetails;
    quint16 wireType = 0; // 0: the query's reply type; e.g. 0x8304 for a cancel reply in its place

    static SimTaskStep of(const QString &state, int pages = 0) { SimTaskStep s; s.state = state; s.pageCount = pages; return s; }
};

// A device error answer (code and texts) used in place of a normal reply.
struct SimReplyError
{
    int code = 0;
    QString description;
    QString errorDetails;
};

enum class SimTransferMode {
    Common,     // one get-file reply frame per file, file bytes complemented for encoding 1
    R7700,      // per get-file: 4096-byte parts, a zero-length end frame, then 0x8309
    R7700Multi, // first get-file: every file in parts, next file's first frame after each end frame, 0x8309 last
};

// Whether a SCANNED step with pages holds until the client continues (0x0303)
// or ends (0x0302) the task. FromRequest: hold when the scan-start request
// carried "NextScanDialog": true, as a device does for a continuous scan.
enum class SimHoldMode { FromRequest, Never, Always };

// What a scan hands out. AsServed: `files` as they are, whatever the request
// asked. AsAsked: as the scan-start request's "FileFormat" asks, as a device
// does: one PDF or one multi-page TIFF made of the JPEG `files` when those
// are asked, the files as they are otherwise (simdocument.h).
enum class SimDelivery { AsServed, AsAsked };

struct SimScanScript
{
    QString taskId;              // empty: "task-<n>", numbered per start
    QString fileName = "scan";   // "FileName" of the scan-start reply
    int taskType = 1;
    SimReplyError startError;    // code not 0: the start is refused with it

    // Played one per query; the last step repeats.
    QVector<SimTaskStep> steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("STARTED"),
                                  SimTaskStep::of("SCANNED", -1), SimTaskStep::of("FINISHED", -1)};
    SimHoldMode hold = SimHoldMode::FromRequest;
    // While holding: steps played after each continue (0x0303) and after the end (0x0302).
    QVector<SimTaskStep> continueSteps = {SimTaskStep::of("STARTED"), SimTaskStep::of("SCANNED", -1)};
    QVector<SimTaskStep> endSteps = {SimTaskStep::of("FINISHED", -1)};

    QVector<SimServedFile> files; // the pages
    SimDelivery delivery = SimDelivery::AsServed;
    // Get-file request number (1-based, per task) -> error answer instead of a file.
    QMap<int, SimReplyError> getFileErrors;
    // Answer to get-file requests once every file has been served.
    SimReplyError afterLastFile{6, QStringLiteral("file not exist"), QString()};

    SimTransferMode transfer = SimTransferMode::Common;
    int partSize = 4096; // R7700 modes
};

} // namespace kivsim

#endif
