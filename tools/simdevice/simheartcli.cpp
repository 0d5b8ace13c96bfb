/*
 * Turns heartbeat and push command-line options into a run: read validates them into
 * SimHeartCliOptions, then SimHeartCliRun starts the heartbeat server, prints its port and each
 * report, and drives one push by polling. When asked, the push waits for a usable PushFilePort
 * from the server's reports, starts once, and prints at most one outcome line. All output goes
 * through the print callback on the run's own thread.
 */
#include "simheartcli.h"

#include "simheartserver.h"

#include <QCommandLineParser>
#include <QPointer>
#include <QTimer>

namespace kivsim {

namespace {

constexpr int kPollMs = 100;
constexpr int kDefaultPushBytes = 486;
// Upper bound for pattern bytes, 2^30, which matches the message in read.
constexpr qint64 kMaxPushBytes = qint64(1) << 30;

const char *const kHeart = "heart";
const char *const kHeartReply = "heart-reply";
const char *const kPushTo = "push-to";
const char *const kPushName = "push-name";
const char *const kPushFile = "push-file";
const char *const kPushBytes = "push-bytes";
const char *const kPushPieces = "push-pieces";
const char *const kPushPieceDelay = "push-piece-delay";
const char *const kPushFrom = "push-from";

// Deterministic filler: byte i is (i*31+7) mod 256, so byte 0 is 7 and byte 1 is 38.
QByteArray patternBytes(qint64 n)
{
    QByteArray out(int(n), Qt::Uninitialized);
    for (int i = 0; i < out.size(); ++i)
        out[i] = char((i * 31 + 7) & 0xFF);
    return out;
}

// Keeps only the first failure, so read goes on checking and reports the earliest problem.
void fail(QString *error, const QString &why)
{
    if (error->isEmpty())
        *error = why;
}

} // namespace

// Starts from the defaults, so each word changes only its own field; "answer" changes nothing and
// any unknown word makes the whole list invalid.
bool SimHeartCli::parseReply(const QString &text, SimHeartReply *reply)
{
    *reply = SimHeartReply();
    const QStringList words = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &w : words) {
        if (w == QLatin1String("answer"))
            continue;
        else if (w == QLatin1String("silence"))
            reply->silent = true;
        else if (w == QLatin1String("junk"))
            reply->junkBefore = QByteArray("\x00\x13", 2);
        else if (w == QLatin1String("split"))
            reply->splitAt = 7;
        else if (w == QLatin1String("enc1"))
            reply->encoding = 1;
        else if (w == QLatin1String("enc2"))
            reply->encoding = 2;
        else if (w == QLatin1String("extra"))
            reply->extraBytes = 3;
        else if (w == QLatin1String("wrong-trailer"))
            reply->wrongTrailer = true;
        else if (w == QLatin1String("double"))
            reply->copies = 2;
        else
            return false;
    }
    return true;
}

void SimHeartCli::addOptions(QCommandLineParser &p)
{
    p.addOptions({
        {kHeart, QStringLiteral("Run the heartbeat server; prints HEART_PORT <n>.")},
        {kHeartReply, QStringLiteral("Heartbeat answers: answer, silence, junk, split, enc1, enc2, extra, wrong-trailer, double (joined by ',')."), QStringLiteral("list"), QStringLiteral("answer")},
        {kPushTo, QStringLiteral("Push one file to this port on 127.0.0.1, or 'last': to the PushFilePort of the first heartbeat report."), QStringLiteral("port")},
        {kPushName, QStringLiteral("FileName of the pushed file."), QStringLiteral("name"), QStringLiteral("page.jpg")},
        {kPushFile, QStringLiteral("Push the bytes of this file."), QStringLiteral("path")},
        {kPushBytes, QStringLiteral("Push this many pattern bytes."), QStringLiteral("n")},
        {kPushPieces, QStringLiteral("Write sizes, the last repeating, e.g. 112,488 or 5."), QStringLiteral("list")},
        {kPushPieceDelay, QStringLiteral("Pause in ms between pieces."), QStringLiteral("ms"), QStringLiteral("0")},
        {kPushFrom, QStringLiteral("Loopback source address of the push."), QStringLiteral("address"), QStringLiteral("127.0.0.1")},
    });
}

void SimHeartCli::read(const QCommandLineParser &p, SimHeartCliOptions *o, QString *error)
{
    // The reply list is checked even without --heart, since the option has a default value.
    o->heart = p.isSet(kHeart);
    if (!parseReply(p.value(kHeartReply), &o->reply))
        fail(error, QStringLiteral("bad heartbeat reply list ") + p.value(kHeartReply));

    o->push = p.isSet(kPushTo);
    if (!o->push)
        return;
    const QString to = p.value(kPushTo);
    bool ok = true;
    // "last" defers the port to a heartbeat report, which only exists with the server running.
    o->pushToLastReport = to == QLatin1String("last");
    if (o->pushToLastReport && !o->heart)
        fail(error, QStringLiteral("--push-to last needs --heart"));
    if (!o->pushToLastReport) {
        const uint port = to.toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            fail(error, QStringLiteral("push port must be 1 to 65535"));
        o->plan.port = quint16(port);
    }
    o->plan.json = SimPushPlan::fileNameJson(p.value(kPushName));
    o->plan.filePath = p.value(kPushFile);
    // Without a file path the push sends pattern bytes, 486 of them unless --push-bytes says
    // otherwise.
    if (o->plan.filePath.isEmpty()) {
        // ok stays true when --push-bytes is absent, so the default passes the check.
        const qint64 n = p.isSet(kPushBytes) ? p.value(kPushBytes).toLongLong(&ok) : kDefaultPushBytes;
        if (!ok || n < 0 || n > kMaxPushBytes)
            fail(error, QStringLiteral("push bytes must be 0 to 1073741824"));
        else
            o->plan.data = patternBytes(n);
    }
    // Each piece must parse as an int of at least 1.
    for (const QString &piece : p.value(kPushPieces).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int n = piece.toInt(&ok);
        if (!ok || n < 1)
            fail(error, QStringLiteral("bad piece list ") + p.value(kPushPieces));
        o->plan.pieces.append(n);
    }
    // The default "0" parses, so this check only trips on a given value.
    o->plan.pieceDelayMs = p.value(kPushPieceDelay).toInt(&ok);
    if (!ok || o->plan.pieceDelayMs < 0 || o->plan.pieceDelayMs > 10000)
        fail(error, QStringLiteral("piece delay must be 0 to 10000 ms"));
    o->plan.source = QHostAddress(p.value(kPushFrom));
    if (!SimPushClient::isLoopback(o->plan.source))
        fail(error, QStringLiteral("push source must be a 127.x.y.z address"));
}

SimHeartCliRun::SimHeartCliRun(const SimHeartCliOptions &options, std::function<void(const QString &)> print)
    : m_options(options), m_print(std::move(print))
{
}

SimHeartCliRun::~SimHeartCliRun()
{
    // Replaces the report sink from start before the server is destroyed with the other members.
    if (m_heart)
        m_heart->setReportSink(nullptr);
}

bool SimHeartCliRun::start()
{
    if (m_options.heart) {
        m_heart = std::make_unique<SimHeartServer>();
        m_heart->setReply(m_options.reply);
        // Reports arrive on the server's thread; print them on this one.
        QPointer<SimHeartCliRun> self(this);
        // The sink runs on the server's thread, so it formats the line there and queues the print
        // to this object, where the QPointer check drops it if this run is already gone.
        m_heart->setReportSink([self](const SimHeartReport &r) {
            const QString line = QStringLiteral("HEART conn=%1 at=%2 json=%3")
                                     .arg(r.frame.connectionId)
                                     .arg(r.msSinceAccept)
                                     .arg(QString::fromUtf8(r.frame.json));
            QMetaObject::invokeMethod(self, [self, line] {
                if (self)
                    self->m_print(line);
            }, Qt::QueuedConnection);
        });
        // HEART_PORT is printed only after the server has started, with the port it got.
        if (!m_heart->start())
            return false;
        m_print(QStringLiteral("HEART_PORT %1").arg(m_heart->port()));
    }
    if (m_options.push) {
        m_push = std::make_unique<SimPushClient>();
        // The timer is a child of this run, so it goes away with it; it keeps firing after the
        // push is reported, doing nothing.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, &SimHeartCliRun::pollPush);
        poll->start(kPollMs);
    }
    return true;
}

void SimHeartCliRun::pollPush()
{
    if (!m_pushStarted) {
        if (m_options.pushToLastReport) {
            // A missing or non-numeric port reads as 0, so the poll simply retries on the next
            // tick.
            const uint port = m_heart->lastPushFilePort().toUInt();
            if (port == 0 || port > 65535)
                return; // no usable report yet
            m_options.plan.port = quint16(port);
        }
        // Set before starting so a refused start is never retried.
        m_pushStarted = true;
        if (!m_push->start(m_options.plan)) {
            m_pushReported = true;
            m_print(QStringLiteral("PUSH_FAILED refused"));
        }
        return;
    }
    // Until the client reports finished, each tick returns here; afterwards m_pushReported keeps
    // the result to one line.
    if (m_pushReported || !m_push->isFinished())
        return;
    m_pushReported = true;
    // For example, a complete push of 486 bytes prints "PUSHED 486".
    const SimPushResult r = m_push->result();
    m_print(r.complete ? QStringLiteral("PUSHED %1").arg(r.bytesSent)
                       : QStringLiteral("PUSH_FAILED %1 after %2 bytes").arg(r.error).arg(r.bytesSent));
}

} // namespace kivsim
