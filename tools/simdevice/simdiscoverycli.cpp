/*
 * Registers the discovery and listen command-line options and turns their values into discovery
 * options and a listen address. Out-of-range or non-loopback values are rejected with a message in
 * *error. start applies the options, can print each probe, and prints the bound port as "DISCOVERY
 * <port>". describe renders a probe on one escaped line.
 */
#include "simdiscoverycli.h"

#include <QCommandLineParser>

namespace kivsim {

namespace {
constexpr int kMaxFlood = 1000000;
constexpr int kMaxDelayMs = 600000;

QByteArray unescapeName(const QString &text)
{
    const QByteArray raw = text.toUtf8();
    QByteArray out;
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == '0' || raw[i + 1] == '\\')) {
            out.append(raw[i + 1] == '0' ? '\0' : '\\');
            ++i;
        } else {
            out.append(raw[i]);
        }
    }
    return out;
}
} // namespace

void SimDiscoveryCli::addOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("discovery"), QStringLiteral("Answer discovery probes on 127.0.0.1 (prints DISCOVERY <port>).")});
    parser.addOption({QStringLiteral("discovery-reply"),
                      QStringLiteral("Answer every probe from loopback address ADDR with NAME (\\0 is a NUL byte)."),
                      QStringLiteral("ADDR=NAME")});
    parser.addOption({QStringLiteral("discovery-delay"), QStringLiteral("Send the replies this many ms after the probe."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("discovery-flood"),
                      QStringLiteral("Also answer every probe with N distinct names from 127.0.0.2."), QStringLiteral("n"),
                      QStringLiteral("0")});
    parser.addOption({QStringLiteral("listen"), QStringLiteral("TCP listen address on loopback (default 127.0.0.1:0)."),
                      QStringLiteral("ADDRESS:PORT")});
}

bool SimDiscoveryCli::read(const QCommandLineParser &parser, SimDiscoveryOptions *discovery, SimListenOption *listen,
                           QString *error)
{
    discovery->enabled = parser.isSet(QStringLiteral("discovery"));
    bool ok = false;
    // The delay option defaults to "0"; text that is not a number, or a value outside 0..600000,
    // is rejected.
    const int delay = parser.value(QStringLiteral("discovery-delay")).toInt(&ok);
    if (!ok || delay < 0 || delay > kMaxDelayMs) {
        *error = QStringLiteral("discovery delay must be 0 to 600000 ms");
        return false;
    }
    for (const QString &text : parser.values(QStringLiteral("discovery-reply"))) {
        SimDiscoveryReply reply;
        if (!parseReply(text, &reply)) {
            *error = QStringLiteral("bad discovery reply ") + text;
            return false;
        }
        // One delay applies to every --discovery-reply entry; replies cannot have different delays
        // here.
        reply.delayMs = delay;
        discovery->replies.append(reply);
    }
    // A flood count that does not parse, or lies outside 0..1000000, is rejected.
    discovery->flood.count = parser.value(QStringLiteral("discovery-flood")).toInt(&ok);
    if (!ok || discovery->flood.count < 0 || discovery->flood.count > kMaxFlood) {
        *error = QStringLiteral("discovery flood must be 0 to 1000000");
        return false;
    }
    // Without --listen, *listen is left untouched, so the caller's defaults stay in place.
    if (parser.isSet(QStringLiteral("listen")) && !parseListen(parser.value(QStringLiteral("listen")), listen)) {
        *error = QStringLiteral("listen address must be ADDRESS:PORT in 127.0.0.0/8");
        return false;
    }
    return true;
}

bool SimDiscoveryCli::parseReply(const QString &text, SimDiscoveryReply *reply)
{
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    reply->source = text.left(eq);
    reply->payload = unescapeName(text.mid(eq + 1));
    // reply is filled in even when the source turns out not to be loopback and false is returned.
    return SimDiscovery::isLoopback(QHostAddress(reply->source));
}

bool SimDiscoveryCli::parseListen(const QString &text, SimListenOption *listen)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint port = colon > 0 ? text.mid(colon + 1).toUInt(&ok, 10) : 0;
    const QHostAddress address(text.left(colon));
    if (!ok || port > 65535 || !SimDiscovery::isLoopback(address))
        return false;
    listen->address = address;
    listen->port = quint16(port);
    return true;
}

bool SimDiscoveryCli::start(SimDiscovery &discovery, const SimDiscoveryOptions &options, bool printProbes,
                            const std::function<void(const QString &)> &printLine)
{
    discovery.setReplies(options.replies);
    discovery.setFlood(options.flood);
    // The sink runs on the responder's thread and holds its own copy of printLine, so printLine
    // must be callable from that thread.
    if (printProbes)
        discovery.setProbeSink([printLine](const SimDiscoveryProbe &probe) { printLine(describe(probe)); });
    if (!discovery.start())
        return false;
    printLine(QStringLiteral("DISCOVERY %1").arg(discovery.port()));
    return true;
}

// Printable ASCII other than the backslash is kept; every other byte becomes \x with two lowercase
// hex digits, so NUL prints as \x00 and a backslash as \x5c. The line then reads "PROBE
// <address>:<port> <payload>".
QString SimDiscoveryCli::describe(const SimDiscoveryProbe &probe)
{
    QString payload;
    for (const char c : probe.payload) {
        const uchar u = uchar(c);
        if (u >= 0x20 && u < 0x7F && u != '\\')
            payload += QLatin1Char(c);
        else
            payload += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("PROBE %1:%2 %3").arg(probe.source.toString()).arg(probe.sourcePort).arg(payload);
}

} // namespace kivsim
