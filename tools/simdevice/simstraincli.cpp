/*
 * Adds the strain options to the command line, checks them into hold and schedule plans, and then
 * runs those plans. SimStrainCli::read fills SimStrainCliOptions and records the first bad value.
 * SimStrainCliRun::start launches SimPushHolders and/or SimPushSchedule, and a 100 ms timer polls
 * them. The timer prints each milestone once, guarded by flags, because it keeps firing after the
 * reports are done.
 */
#include "simstraincli.h"

#include "simpushclient.h"

#include <QCommandLineParser>
#include <QTimer>
#include <climits>

namespace kivsim {

namespace {

constexpr int kPollMs = 100;

const char *const kHoldTo = "hold-to";
const char *const kHoldMode = "hold-mode";
const char *const kHoldConnections = "hold-connections";
const char *const kHoldRate = "hold-rate";
const char *const kHoldDrip = "hold-drip";
const char *const kHoldAnnounce = "hold-announce";
const char *const kHoldSeconds = "hold-seconds";
const char *const kScheduleTo = "schedule-to";
const char *const kSchedule = "schedule";
const char *const kScheduleOut = "schedule-out";
const char *const kScheduleBytes = "schedule-bytes";
const char *const kStrainFrom = "strain-from";

// Only the first failure is kept, so later checks cannot overwrite the message that names the
// earliest bad option.
void fail(QString *error, const QString &why)
{
    if (error->isEmpty())
        *error = why;
}

// A port from 1 to 65535, or 0.
quint16 portOf(const QString &text)
{
    // Anything that is not a plain unsigned number, or is above 65535, gives 0. For example,
    // "8080" gives 8080, while "70000" and "-1" both give 0.
    bool ok = false;
    const uint port = text.toUInt(&ok);
    return ok && port <= 65535 ? quint16(port) : 0;
}

// "A:B" as two numbers.
bool pairOf(const QString &text, qint64 *a, qint64 *b)
{
    // "10:4000" gives 10 and 4000. "10" or "1:2:3" do not split into two parts, so both flags stay
    // false and the function returns false.
    const QStringList parts = text.split(QLatin1Char(':'));
    bool okA = false;
    bool okB = false;
    if (parts.size() == 2) {
        *a = parts[0].toLongLong(&okA);
        *b = parts[1].toLongLong(&okB);
    }
    return okA && okB;
}

} // namespace

void SimStrainCli::addOptions(QCommandLineParser &p)
{
    p.addOptions({
        {kHoldTo, QStringLiteral("Hold the push host at this port with connections from the device's address."), QStringLiteral("port")},
        {kHoldMode, QStringLiteral("silent, junk or file (a valid header, then file bytes)."), QStringLiteral("mode"), QStringLiteral("file")},
        {kHoldConnections, QStringLiteral("Holding connections, each opened again when closed."), QStringLiteral("n"), QStringLiteral("16")},
        {kHoldRate, QStringLiteral("file: bytes per second each, steadily."), QStringLiteral("bytes")},
        {kHoldDrip, QStringLiteral("junk, file: BYTES every MS."), QStringLiteral("bytes:ms"), QStringLiteral("1:5000")},
        {kHoldAnnounce, QStringLiteral("file: the size the header announces."), QStringLiteral("bytes"), QStringLiteral("1073741824")},
        {kHoldSeconds, QStringLiteral("How long the connections hold."), QStringLiteral("s"), QStringLiteral("60")},
        {kScheduleTo, QStringLiteral("Push the device's own files to this port."), QStringLiteral("port")},
        {kSchedule, QStringLiteral("N pushes, one every MS (0: back to back)."), QStringLiteral("n:ms"), QStringLiteral("10:4000")},
        {kScheduleOut, QStringLiteral("The host's output folder, where each push is looked for."), QStringLiteral("dir")},
        {kScheduleBytes, QStringLiteral("Bytes of each push."), QStringLiteral("n"), QStringLiteral("20000")},
        {kStrainFrom, QStringLiteral("Loopback source of the holders and the pushes."), QStringLiteral("address"), QStringLiteral("127.0.0.1")},
    });
}

void SimStrainCli::read(const QCommandLineParser &p, SimStrainCliOptions *o, QString *error)
{
    // The source address is checked even when neither hold nor schedule is requested.
    const QHostAddress from(p.value(kStrainFrom));
    if (!SimPushClient::isLoopback(from))
        fail(error, QStringLiteral("strain source must be a 127.x.y.z address"));
    // This flag is reused by several conversions below. Each check reads it right after the
    // conversion that set it.
    bool ok = true;
    o->hold = p.isSet(kHoldTo);
    if (o->hold) {
        SimHoldPlan &h = o->holdPlan;
        h.port = portOf(p.value(kHoldTo));
        h.source = from;
        const QString mode = p.value(kHoldMode);
        if (mode == QLatin1String("silent"))
            h.mode = SimHoldPlan::Mode::Silent;
        else if (mode == QLatin1String("junk"))
            h.mode = SimHoldPlan::Mode::Junk;
        else if (mode == QLatin1String("file"))
            h.mode = SimHoldPlan::Mode::SlowFile;
        else
            fail(error, QStringLiteral("unknown hold mode ") + mode);
        // An unparsable count sets ok to false. That failure is reported together with the rate
        // and drip checks on the next condition.
        h.connections = p.value(kHoldConnections).toInt(&ok);
        bool rateOk = true;
        // The rate is converted only when given; otherwise bytesPerSecond keeps its default from
        // SimHoldPlan.
        if (p.isSet(kHoldRate))
            h.bytesPerSecond = p.value(kHoldRate).toLongLong(&rateOk);
        qint64 bytes = 0;
        qint64 ms = 0;
        // Both drip numbers are range-checked against INT_MAX before the int casts below. The
        // casts still run after a failed check, so callers must look at error before using the
        // plan.
        if (!ok || !rateOk || !pairOf(p.value(kHoldDrip), &bytes, &ms) || bytes > INT_MAX || ms > INT_MAX)
            fail(error, QStringLiteral("bad hold connections, rate or drip"));
        h.dripBytes = int(bytes);
        h.dripEveryMs = int(ms);
        h.announcedBytes = p.value(kHoldAnnounce).toLongLong(&ok);
        // The upper bound is 1 << 30, which is 1073741824 bytes, the default.
        if (!ok || h.announcedBytes < 0 || h.announcedBytes > (qint64(1) << 30))
            fail(error, QStringLiteral("announced size must be 0 to 1073741824"));
        // Seconds become milliseconds here; for example, the default 60 gives 60000.
        h.runMs = p.value(kHoldSeconds).toInt(&ok) * 1000;
        if (!ok)
            fail(error, QStringLiteral("bad hold seconds"));
    }
    o->schedule = p.isSet(kScheduleTo);
    if (o->schedule) {
        SimPushSchedulePlan &s = o->schedulePlan;
        s.port = portOf(p.value(kScheduleTo));
        s.source = from;
        s.outDir = p.value(kScheduleOut);
        qint64 pushes = 0;
        qint64 every = 0;
        // The push count is capped by SimPushSchedule::kMaxPushes. "10:4000" means ten pushes
        // started 4000 ms apart.
        if (!pairOf(p.value(kSchedule), &pushes, &every) || pushes > SimPushSchedule::kMaxPushes || every > INT_MAX)
            fail(error, QStringLiteral("bad schedule ") + p.value(kSchedule));
        s.pushes = int(pushes);
        s.everyMs = int(every);
        s.fileBytes = p.value(kScheduleBytes).toInt(&ok);
        // An empty output folder fails here because each push is looked for in that folder.
        if (!ok || s.outDir.isEmpty())
            fail(error, QStringLiteral("--schedule-to needs --schedule-out and a byte count"));
    }
}

SimStrainCliRun::SimStrainCliRun(const SimStrainCliOptions &options, std::function<void(const QString &)> print)
    : m_options(options), m_print(std::move(print))
{
}

SimStrainCliRun::~SimStrainCliRun() = default;

bool SimStrainCliRun::start()
{
    // If a start fails, false is returned at once. Holders that already started stay owned by this
    // object until it is destroyed.
    if (m_options.hold) {
        m_holders = std::make_unique<SimPushHolders>();
        if (!m_holders->start(m_options.holdPlan))
            return false;
    }
    if (m_options.schedule) {
        m_schedule = std::make_unique<SimPushSchedule>();
        if (!m_schedule->start(m_options.schedulePlan))
            return false;
    }
    // The timer is a child of this object, so it stops with it. It is never stopped earlier, which
    // is why poll relies on one-shot flags.
    if (m_holders || m_schedule) {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &SimStrainCliRun::poll);
        timer->start(kPollMs);
    }
    return true;
}

void SimStrainCliRun::poll()
{
    // HOLDING is printed once, the first time the open count reaches the requested number. If that
    // count is never reached, the line never appears.
    if (m_holders && !m_holding && m_holders->openNow() >= m_options.holdPlan.connections) {
        m_holding = true;
        m_print(QStringLiteral("HOLDING %1").arg(m_holders->openNow()));
    }
    // The hold summary is printed once, after the holders report they are finished. An error
    // suffix is added only when the result carries a message.
    if (m_holders && !m_holdReported && m_holders->isFinished()) {
        m_holdReported = true;
        const SimHoldResult r = m_holders->result();
        m_print(QStringLiteral("HOLD opened=%1 closed=%2 sent=%3%4")
                    .arg(r.opened)
                    .arg(r.closedByPeer)
                    .arg(r.bytesSent)
                    .arg(r.error.isEmpty() ? QString() : QStringLiteral(" error=") + r.error));
    }
    if (m_schedule && !m_scheduleReported && m_schedule->isFinished()) {
        m_scheduleReported = true;
        const SimPushScheduleResult r = m_schedule->result();
        for (int i = 0; i < r.pushes.size(); ++i) {
            const SimPushOutcome &o = r.pushes.at(i);
            // A negative storedMs means the push was not found stored. The reason shown depends on
            // the push: a fully sent push reports a timeout, while any other push reports its own
            // error text.
            m_print(o.storedMs >= 0 ? QStringLiteral("SCHEDULE_PUSH %1 stored in %2 ms").arg(i).arg(o.storedMs)
                                    : QStringLiteral("SCHEDULE_PUSH %1 not stored: %2")
                                          .arg(i)
                                          .arg(o.sent ? QStringLiteral("sent whole, not stored in time") : o.error));
        }
        m_print(QStringLiteral("SCHEDULE stored=%1 of %2 slowest=%3")
                    .arg(r.stored())
                    .arg(r.pushes.size())
                    .arg(r.slowestStoreMs()));
    }
}

} // namespace kivsim
