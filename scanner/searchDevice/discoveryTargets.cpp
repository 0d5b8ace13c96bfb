/*
 * Builds the list of addresses and ports the discovery probe is sent to. destinations first asks
 * testOverride, which reads the test variable once per process under std::call_once and checks it
 * with parse. When the variable is present its targets win even if empty, so a refused value sends
 * nothing at all. Otherwise the list starts with the limited broadcast address and adds the
 * broadcast address of each interface address entry, all on kDiscoveryPort.
 */
#include "discoveryTargets.h"

#include "common/kivLog.h"
#include "ipv4Text.h"

#include <QNetworkInterface>
#include <mutex>

namespace discoveryTargets {

bool parse(const QString &text, QVector<discoveryTarget> *targets, QString *reason)
{
    targets->clear();
    const QStringList entries = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &rawEntry : entries) {
        const QString entry = rawEntry.trimmed();
        const int colon = entry.lastIndexOf(QLatin1Char(':'));
        bool portOk = false;
        // The port is taken after the last colon; with no colon (-1) or a leading one (0) the port
        // is 0 and portOk stays false, so the entry is refused.
        const uint port = colon > 0 ? entry.mid(colon + 1).toUInt(&portOk, 10) : 0;
        QHostAddress address;
        if (!portOk || port == 0 || port > 65535 || !address.setAddress(ipv4Text::normalised(entry.left(colon)))) {
            *reason = QStringLiteral("malformed entry \"%1\"").arg(entry);
            targets->clear();
            return false;
        }
        if (address.protocol() != QAbstractSocket::IPv4Protocol || !address.isLoopback()) {
            *reason = QStringLiteral("address %1 is outside 127.0.0.0/8").arg(address.toString());
            targets->clear();
            return false;
        }
        // The cast is lossless because the port was checked to be 1..65535 above.
        targets->append({address, quint16(port)});
    }
    return true;
}

QVector<discoveryTarget> testOverride(bool *isSet)
{
    static std::once_flag once;
    static bool set = false;
    static QVector<discoveryTarget> targets;
    // The statics are filled only inside this lambda, so later calls and other threads get the
    // cached result without reading the variable or logging again.
    std::call_once(once, [] {
        if (!qEnvironmentVariableIsSet(kTargetsVariable))
            return;
        set = true;
        const QString text = qEnvironmentVariable(kTargetsVariable);
        QString reason;
        // A refused text leaves targets empty, because parse clears it on failure.
        if (!parse(text, &targets, &reason))
            KIV_LOG_ERROR("{} refused, no discovery probe is sent: {}", kTargetsVariable, reason);
    });
    *isSet = set;
    return targets;
}

QVector<discoveryTarget> destinations(const char *bcastWord)
{
    bool overridden = false;
    const QVector<discoveryTarget> testTargets = testOverride(&overridden);
    // Returned even when empty, so a refused test value sends no probe.
    if (overridden)
        return testTargets;

    QVector<discoveryTarget> list{{QHostAddress(QStringLiteral("255.255.255.255")), kDiscoveryPort}};
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            KIV_LOG_INFO("ip is {}", entry.ip().toString());
            KIV_LOG_INFO("mask is {}", entry.netmask().toString());
            // An entry without a broadcast address, such as an IPv6 one, gives an empty text and
            // is skipped; equal broadcasts of different entries are each kept.
            const QString broadcast = entry.broadcast().toString();
            if (broadcast.isEmpty())
                continue;
            KIV_LOG_INFO("{} is {}", bcastWord, broadcast);
            list.append({entry.broadcast(), kDiscoveryPort});
        }
    }
    return list;
}

} // namespace discoveryTargets
