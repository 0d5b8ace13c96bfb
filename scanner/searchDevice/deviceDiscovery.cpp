/*
 * Runs one network search for the window that owns it. start sends every probe text as a UDP
 * datagram to every destination and starts a single-shot end timer. The socket's readyRead then
 * runs one reading pass: it pauses, reads a bounded number of replies, filters them by name and
 * appends the accepted ones as net records to the owner's lists. The end timer and the reading
 * pass both finish through endSearch, which runs the owner's end step. start also increments
 * searchNumber, so a pass that belongs to an older search can tell that it is stale.
 */
#include "deviceDiscovery.h"

#include "common/kivLog.h"
#include "common/safeText.h"
#include "common/wekcommon.h"
#include "deviceInfoText.h"
#include "discoveryTargets.h"
#include "testSeam.h"

#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>

namespace {

// One row per owner: how its copy of the exchange differs.
const discoveryProfile kStartupProfile{5000, 1000, true, true, true, "", "name is", "broadcast"};
const discoveryProfile kDeviceListProfile{3000, 500, false, false, true, "", "find device name is", "broadcast"};
const discoveryProfile kPortChooseProfile{4000, 500, false, false, false, "port ui ", "find device name is", "bcast"};

} // namespace

// StartupSearch, and any value outside the enum, falls through to the start-up row. The reference
// points at a namespace constant, so the settings member stays valid for the object's whole life.
const discoveryProfile &deviceDiscovery::profileOf(discoveryOwner owner)
{
    switch (owner) {
    case discoveryOwner::DeviceList:
        return kDeviceListProfile;
    case discoveryOwner::PortChoose:
        return kPortChooseProfile;
    case discoveryOwner::StartupSearch:
        break;
    }
    return kStartupProfile;
}

deviceDiscovery::deviceDiscovery(discoveryOwner owner, QObject *parent)
    : QObject(parent), settings(profileOf(owner))
{
}

deviceDiscovery::~deviceDiscovery() = default;

void deviceDiscovery::setProbeTexts(const QStringList &texts)
{
    probeTexts = texts;
}

void deviceDiscovery::setKnownNames(const QString &names)
{
    knownNames = names;
}

void deviceDiscovery::setShowAll(std::function<bool()> showAll)
{
    showAllSwitch = std::move(showAll);
}

void deviceDiscovery::setLists(QVector<QString> *found, QVector<QString> *net)
{
    foundList = found;
    netList = net;
}

void deviceDiscovery::setEndStep(std::function<void()> step)
{
    endStep = std::move(step);
}

// Deleting the old socket and timer discards the previous search's unread replies and its pending
// timeout; delete on a null QPointer does nothing. The new searchNumber makes a pass still pausing
// from the old search drop itself when it resumes.
void deviceDiscovery::start()
{
    delete searchTimer;
    delete udpSocket;
    readerAttached = false;
    searchEnded = false;
    recordsThisSearch = 0;
    ++searchNumber;

    udpSocket = new QUdpSocket(this);
    sendProbes();

    searchTimer = new QTimer(this);
    searchTimer->setSingleShot(true);
    connect(searchTimer, &QTimer::timeout, this, &deviceDiscovery::endSearch);
    searchTimer->start(testSeam::searchWaitMs(settings.endTimerMs));

    connect(udpSocket, &QUdpSocket::readyRead, this, &deviceDiscovery::getScannerData);
    readerAttached = true;
}

// Sends probe-count times destination-count datagrams: two probe texts and three destinations give
// six.
void deviceDiscovery::sendProbes()
{
    const QVector<discoveryTarget> targets = discoveryTargets::destinations(settings.bcastWord);
    KIV_LOG_INFO("{}loop send udp data", settings.logPrefix);
    for (const QString &text : qAsConst(probeTexts)) {
        const QByteArray payload = text.toUtf8();
        for (const discoveryTarget &target : targets) {
            KIV_LOG_INFO("{}udp mask {} send {}", settings.logPrefix, target.address.toString(), text);
            // A failed send only means no reply from there; the timer ends the search.
            udpSocket->writeDatagram(payload, target.address, target.port);
        }
    }
}

// readingPassOf marks the search whose pass is inside the pause. A readyRead delivered during that
// pause returns here at once instead of starting a second pass.
void deviceDiscovery::getScannerData()
{
    if (readingPassOf == searchNumber)
        return; // a pass of this search is already pausing further up the stack
    readingPassOf = searchNumber;
    const quint64 passSearch = searchNumber;
    emit readingStarted();
    QPointer<deviceDiscovery> self(this);
    KIV_LOG_INFO("{}sleep get data:", settings.logPrefix);
    // The pause can outlive this object, which self detects, and can outlive the search, which
    // passSearch detects.
    wekCommon::kivSleepMs(settings.pauseMs);
    if (!self)
        return;
    if (passSearch != searchNumber) {
        // A new search started during the pause (its owner's end step had
        // already run): this pass must not read or end the new one.
        KIV_LOG_INFO("{}search restarted during the pause, pass dropped", settings.logPrefix);
        return;
    }
    // The switch is asked once, so every reply in this pass is judged with the same answer.
    const bool showAll = showAllSwitch && showAllSwitch();

    // The loop stops at the per-pass datagram cap, at the per-search record cap, or when a read
    // fails. Replies left unread are never read by this search, because the reader is detached
    // below.
    for (int n = 0; udpSocket && udpSocket->hasPendingDatagrams(); ++n) {
        if (n == kMaxDatagramsPerPass) {
            KIV_LOG_WARN("{} replies read in one pass, the rest stays unread", kMaxDatagramsPerPass);
            break;
        }
        if (recordsThisSearch >= kMaxRecordsPerSearch) {
            KIV_LOG_WARN("{} devices recorded in this search, the rest stays unread", kMaxRecordsPerSearch);
            break;
        }
        if (!readOneReply(showAll))
            break;
    }
    readingPassOf = 0;

    // The start-up profile stops the timer here. The device-list profile leaves that to the
    // once-only branch of endSearch. The connection-choice profile does neither, so its timer's
    // later timeout runs the end step again unless the owner stops the timer through endTimer().
    if (settings.stopTimerAfterReading && searchTimer)
        searchTimer->stop();
    detachReader();
    endSearch();
}

// Returns false only when the size or the read fails; a skipped reply returns true so the loop
// moves on to the next datagram.
bool deviceDiscovery::readOneReply(bool showAll)
{
    const qint64 size = udpSocket->pendingDatagramSize();
    if (size < 0) {
        KIV_LOG_WARN("pending reply size unknown, stop reading");
        return false;
    }
    // Only the name matters, and it ends at the first NUL; a longer datagram
    // is cut by the read and judged by what was read.
    QByteArray buffer(int(qMin<qint64>(size, kMaxNameBytes + 1)), Qt::Uninitialized);
    QHostAddress sender;
    quint16 port = 0;
    // The buffer holds one byte more than a name may have, so an overlong name is still caught
    // below. A 2000-byte reply with no NUL reads as 1025 bytes and is skipped, while "M1" followed
    // by a NUL and padding is cut to two bytes and kept.
    const qint64 got = udpSocket->readDatagram(buffer.data(), buffer.size(), &sender, &port);
    if (got < 0) {
        KIV_LOG_WARN("read reply fail: {}", udpSocket->errorString());
        return false;
    }
    buffer.truncate(int(got));
    KIV_LOG_INFO("port is {}", port);
    if (port == 0) {
        KIV_LOG_INFO("get port empty then get next");
        return true;
    }
    const int nul = buffer.indexOf('\0');
    if (nul >= 0)
        buffer.truncate(nul);
    if (buffer.size() > kMaxNameBytes) {
        KIV_LOG_WARN("reply name longer than {} bytes skip", kMaxNameBytes);
        return true;
    }
    if (!safeText::isValidUtf8(buffer)) {
        KIV_LOG_WARN("reply name from {} is not valid UTF-8 skip", sender.toString());
        return true;
    }
    const QString reply = QString::fromUtf8(buffer);
    if (!deviceInfoText::isUsableName(reply)) {
        // Logged escaped: the name may hold line breaks or direction marks.
        KIV_LOG_WARN("reply name from {} refused skip {}", sender.toString(), QString::fromLatin1(buffer.toPercentEncoding(" .-_")));
        return true;
    }
    KIV_LOG_INFO("get data: {} {} {}", reply, sender.toString(), port);
    // A name without "." has no model field to judge it by.
    if (!reply.contains(QLatin1Char('.'))) {
        KIV_LOG_INFO("strDatagram not support skip");
        return true;
    }
    const QString model = deviceInfoText::secondDotField(reply);
    if (settings.dropRepeatOfLast)
        KIV_LOG_INFO("device info split . is {}", model);
    if (!acceptReply(reply, model, knownNames, showAll))
        return true;

    const QString address = senderIpv4(sender);
    if (address.isEmpty()) {
        KIV_LOG_WARN("sender {} has no ipv4 address skip", sender.toString());
        return true;
    }
    recordReply(reply, address);
    return true;
}

// toIPv4Address also accepts an IPv4-mapped IPv6 sender. Rebuilding the address from the number
// gives the plain dotted text that a record stores.
QString deviceDiscovery::senderIpv4(const QHostAddress &sender)
{
    bool isV4 = false;
    const quint32 v4 = sender.toIPv4Address(&isV4);
    // "0.0.0.0" would name this machine, not the sender.
    if (!isV4 || v4 == 0)
        return QString();
    return QHostAddress(v4).toString();
}

// The checks run in this order. First the whole reply, then its model, is looked for as a
// substring of the joined known-name text, so "M2" matches "A.M1.x%B.M2.y". Then the show-all
// switch is asked. Last, the letters JT or QUELMAR anywhere in the reply, in any case, are
// accepted.
bool deviceDiscovery::acceptReply(const QString &reply, const QString &model, const QString &knownNames,
                                  bool showAll)
{
    if (knownNames.contains(reply)) {
        KIV_LOG_INFO("find valid scan device {}", reply);
        return true;
    }
    if (knownNames.contains(model)) {
        KIV_LOG_INFO("find valid scan device {}", model);
        return true;
    }
    if (showAll) {
        KIV_LOG_INFO("show all find device");
        return true;
    }
    const QString upper = reply.toUpper();
    if (upper.contains(QLatin1String("JT"))) {
        KIV_LOG_INFO("is jt device then show it");
        return true;
    }
    if (upper.contains(QLatin1String("QUELMAR"))) {
        KIV_LOG_INFO("is Quelmar device then show it");
        return true;
    }
    KIV_LOG_INFO("not find valid scan device skip");
    return false;
}

// The name is logged even when there is no found list; in that case nothing is recorded and the
// count does not rise.
void deviceDiscovery::recordReply(const QString &name, const QString &address)
{
    KIV_LOG_INFO("{} {}", settings.nameLog, name);
    if (!foundList)
        return;
    const QString record = deviceInfoText::netRecord(name, address);
    // Only the last record is compared, so A, A keeps one A, while A, B, A keeps both.
    if (settings.dropRepeatOfLast) {
        if (foundList->isEmpty()) {
            KIV_LOG_INFO("first net device is {}", record);
        } else if (foundList->last() == record) {
            KIV_LOG_INFO("ip same remove {}", record);
            return;
        } else {
            KIV_LOG_INFO("push device name is {}", record);
        }
    }
    foundList->append(record);
    if (netList)
        netList->append(record);
    // The cap counts appended records, not replies, so dropped repeats do not use it up.
    ++recordsThisSearch;
}

void deviceDiscovery::detachReader()
{
    if (udpSocket)
        disconnect(udpSocket, &QUdpSocket::readyRead, this, &deviceDiscovery::getScannerData);
    readerAttached = false;
}

// With endStepOnce the first call wins: it stops the timer and detaches the reader, and only the
// next start clears searchEnded. Without it every call runs the end step.
void deviceDiscovery::endSearch()
{
    if (settings.endStepOnce) {
        if (searchEnded)
            return;
        searchEnded = true;
        if (searchTimer)
            searchTimer->stop();
        detachReader();
    }
    if (endStep)
        endStep();
}
