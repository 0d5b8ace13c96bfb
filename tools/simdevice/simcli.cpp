/*
 * Turns kiv-simdevice's argument list into one SimCliOptions. parse declares every option,
 * including those of the discovery, heartbeat, strain, page and reply helpers, then reads each one
 * into the options or into error. Small name tables map option words to enum values, and
 * parseType, parseFault and parseSteps check the compact rule strings. describe formats one
 * received frame as the RECV line that main prints.
 */
#include "simcli.h"

#include "simreceivedframe.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>

namespace kivsim {

namespace {

struct FaultName
{
    const char *name;
    SimFault fault;
};

// Words for a --fault rule's KIND and the SimFault each one selects. parseFault searches this
// list, and a word not listed makes the rule fail.
const FaultName kFaultNames[] = {
    {"noise", SimFault::Noise},
    {"stale", SimFault::StaleReply},
    {"wrong-trailer", SimFault::WrongTrailer},
    {"unknown-encoding", SimFault::UnknownEncoding},
    {"close", SimFault::CloseWithoutReply},
    {"huge-length", SimFault::HugeLength},
    {"tiny-segments", SimFault::TinySegments},
    {"slow", SimFault::SlowReply},
    {"no-file-bytes", SimFault::FileWithoutBytes},
    {"duplicate-file-name", SimFault::DuplicateFileName},
    {"bad-json", SimFault::BadJson},
    {"junk-forever", SimFault::JunkForever},
};

struct TransferName
{
    const char *name;
    SimTransferMode mode;
};

// --transfer words; parse compares the option value with these exactly.
const TransferName kTransferNames[] = {
    {"common", SimTransferMode::Common},
    {"r7700", SimTransferMode::R7700},
    {"r7700-multi", SimTransferMode::R7700Multi},
};

struct HoldName
{
    const char *name;
    SimHoldMode mode;
};

// --hold words; "auto" maps to FromRequest.
const HoldName kHoldNames[] = {
    {"auto", SimHoldMode::FromRequest},
    {"never", SimHoldMode::Never},
    {"always", SimHoldMode::Always},
};

// Upper bound of --lifetime: one day in seconds, 86400, the figure in its error text.
constexpr int kMaxLifetimeSeconds = 24 * 3600;


} // namespace

// toUInt with base 0 reads "0x0006" as hex 6, "10" as decimal and a leading 0 as octal. A value
// above 0xFFFF or an unreadable one is refused, and *type is then left unchanged.
bool SimCli::parseType(const QString &text, quint16 *type)
{
    if (text == QLatin1String("any")) {
        *type = simtype::kAnyType;
        return true;
    }
    bool ok = false;
    const uint v = text.toUInt(&ok, 0);
    if (!ok || v > 0xFFFF)
        return false;
    *type = quint16(v);
    return true;
}

bool SimCli::parseFault(const QString &text, SimFaultRule *rule)
{
    // TYPE:KIND[:TIMES[:SKIP]]
    const QStringList parts = text.split(QLatin1Char(':'));
    // Two to four parts are allowed: "0x0006:slow" and "any:close:-1:2" pass, while "0x0006" alone
    // or five parts fail. rule may already be partly written when false is returned.
    if (parts.size() < 2 || parts.size() > 4 || !parseType(parts[0], &rule->requestType))
        return false;
    bool known = false;
    for (const FaultName &f : kFaultNames) {
        if (parts[1] == QLatin1String(f.name)) {
            rule->fault = f.fault;
            known = true;
        }
    }
    bool ok = true;
    // TIMES defaults to 1. -1 is accepted as always and 0 is refused at the end. SKIP must be 0 or
    // more; without it the rule's own default stays.
    rule->times = parts.size() > 2 ? parts[2].toInt(&ok) : 1;
    if (ok && parts.size() > 3)
        rule->skip = parts[3].toInt(&ok);
    return known && ok && rule->skip >= 0 && rule->times != 0;
}

bool SimCli::parseSteps(const QString &text, QVector<SimTaskStep> *steps)
{
    // STATE[:PAGES],... ; PAGES -1 (the default for SCANNED and FINISHED) is the file count.
    steps->clear();
    // Empty items are dropped, so "QUEUED,,FINISHED" gives two steps and "," gives none, which
    // returns false.
    const QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const QStringList parts = item.split(QLatin1Char(':'));
        // More than one ':' or an empty state name is refused. The state word itself is passed to
        // SimTaskStep::of without a check here.
        if (parts.size() > 2 || parts[0].isEmpty())
            return false;
        SimTaskStep step = SimTaskStep::of(parts[0]);
        // SCANNED and FINISHED default to -1 pages, meaning the file count; "SCANNED:3" sets 3
        // instead.
        if (parts[0] == QLatin1String("SCANNED") || parts[0] == QLatin1String("FINISHED"))
            step.pageCount = -1;
        bool ok = true;
        if (parts.size() == 2)
            step.pageCount = parts[1].toInt(&ok);
        if (!ok)
            return false;
        steps->append(step);
    }
    return !steps->isEmpty();
}

SimCliOptions SimCli::parse(const QStringList &arguments)
{
    SimCliOptions o;
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Simulated scanner device on 127.0.0.1 for tests."));
    p.addHelpOption();
    const QCommandLineOption transfer(QStringLiteral("transfer"), QStringLiteral("common, r7700 or r7700-multi."), QStringLiteral("mode"), QStringLiteral("common"));
    const QCommandLineOption partSize(QStringLiteral("part-size"), QStringLiteral("R7700 part size in bytes."), QStringLiteral("n"), QStringLiteral("4096"));
    const QCommandLineOption encoding(QStringLiteral("encoding"), QStringLiteral("Reply encoding 0 or 1; -1 mirrors the request."), QStringLiteral("n"), QStringLiteral("-1"));
    const QCommandLineOption states(QStringLiteral("states"), QStringLiteral("Scan query states, e.g. QUEUED,STARTED,SCANNED:3,FINISHED."), QStringLiteral("list"));
    const QCommandLineOption hold(QStringLiteral("hold"), QStringLiteral("auto, never or always: SCANNED waits for continue or end."), QStringLiteral("mode"), QStringLiteral("auto"));
    const QCommandLineOption taskId(QStringLiteral("task-id"), QStringLiteral("Task id of scan starts."), QStringLiteral("id"));
    const QCommandLineOption fileName(QStringLiteral("file-name"), QStringLiteral("FileName of the scan-start reply."), QStringLiteral("name"), QStringLiteral("scan"));
    const QCommandLineOption fault(QStringLiteral("fault"), QStringLiteral("TYPE:KIND[:TIMES[:SKIP]], KIND one of noise, stale, wrong-trailer, unknown-encoding, close, huge-length, tiny-segments, slow (3000 ms), no-file-bytes, duplicate-file-name, bad-json, junk-forever; TYPE e.g. 0x0006 or any; TIMES -1 for always."), QStringLiteral("rule"));
    const QCommandLineOption lifetime(QStringLiteral("lifetime"), QStringLiteral("Exit after this many seconds."), QStringLiteral("s"), QStringLiteral("3600"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Do not print received frames."));
    p.addOptions({transfer, partSize, encoding, states, hold, taskId, fileName, fault, lifetime, quiet});
    SimDiscoveryCli::addOptions(p);
    addPageOptions(p);
    addReplyOption(p);
    SimHeartCli::addOptions(p);
    SimStrainCli::addOptions(p);
    // A parse error and --help both end parsing early with their text in error, so main prints it
    // and exits with 2.
    if (!p.parse(arguments)) {
        o.error = p.errorText();
        return o;
    }
    if (p.isSet(QStringLiteral("help"))) {
        o.error = p.helpText();
        return o;
    }

    // From here on every option is read even after a failure. Each check overwrites error, so when
    // several are wrong only the last message is kept.
    readPageOptions(p, &o);
    bool known = false;
    for (const TransferName &t : kTransferNames)
        if (p.value(transfer) == QLatin1String(t.name)) {
            o.script.transfer = t.mode;
            known = true;
        }
    if (!known)
        o.error = QStringLiteral("unknown transfer mode ") + p.value(transfer);
    known = false;
    for (const HoldName &h : kHoldNames)
        if (p.value(hold) == QLatin1String(h.name)) {
            o.script.hold = h.mode;
            known = true;
        }
    if (!known)
        o.error = QStringLiteral("unknown hold mode ") + p.value(hold);

    bool ok = false;
    // ok is reused for each number. A non-number gives ok false and the value 0, and the range
    // check catches it either way.
    o.script.partSize = p.value(partSize).toInt(&ok);
    if (!ok || o.script.partSize < 1 || o.script.partSize > 65535)
        o.error = QStringLiteral("part size must be 1 to 65535");
    o.replyEncoding = p.value(encoding).toInt(&ok);
    if (!ok || o.replyEncoding < -1 || o.replyEncoding > 1)
        o.error = QStringLiteral("encoding must be -1, 0 or 1");
    if (p.isSet(states) && !parseSteps(p.value(states), &o.script.steps))
        o.error = QStringLiteral("bad state list ") + p.value(states);
    o.script.taskId = p.value(taskId);
    o.script.fileName = p.value(fileName);
    // Every rule is appended, good or bad. A bad one sets error, and main stops before the faults
    // are used.
    for (const QString &f : p.values(fault)) {
        SimFaultRule rule;
        if (!parseFault(f, &rule))
            o.error = QStringLiteral("bad fault rule ") + f;
        o.faults.append(rule);
    }
    o.lifetimeSeconds = p.value(lifetime).toInt(&ok);
    if (!ok || o.lifetimeSeconds < 1 || o.lifetimeSeconds > kMaxLifetimeSeconds)
        o.error = QStringLiteral("lifetime must be 1 to 86400 seconds");
    o.quiet = p.isSet(quiet);
    QString discoveryError;
    if (!SimDiscoveryCli::read(p, &o.discovery, &o.listen, &discoveryError))
        o.error = discoveryError;
    readReplyOptions(p, &o);
    // These two readers take &o.error and may set it themselves.
    SimHeartCli::read(p, &o.pushScan, &o.error);
    SimStrainCli::read(p, &o.strain, &o.error);
    return o;
}

QString SimCli::describe(const SimReceivedFrame &frame)
{
    QByteArray json = frame.json;
    QJsonObject o = frame.jsonObject();
    // Only when the key is present is the JSON parsed and written again compactly; otherwise the
    // frame's bytes are printed exactly as received.
    if (o.contains(QStringLiteral("PdfPassword"))) {
        o.insert(QStringLiteral("PdfPassword"), QStringLiteral("***"));
        json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    }
    // The type is padded to four hex digits, so type 6 prints as type=0x0006.
    QString line = QStringLiteral("RECV conn=%1 type=0x%2 enc=%3 noise=%4 file=%5")
                       .arg(frame.connectionId)
                       .arg(frame.type, 4, 16, QLatin1Char('0'))
                       .arg(frame.encoding)
                       .arg(frame.noiseBytesBefore)
                       .arg(frame.fileSize);
    if (!frame.fileSha256.isEmpty())
        line += QStringLiteral(" sha256=") + QString::fromLatin1(frame.fileSha256);
    if (!frame.isValid())
        line += QStringLiteral(" error=\"") + frame.error + QLatin1Char('"');
    return line + QStringLiteral(" json=") + QString::fromUtf8(json);
}

} // namespace kivsim
