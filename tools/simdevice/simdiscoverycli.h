#ifndef KIVSIM_SIMDISCOVERYCLI_H
#define KIVSIM_SIMDISCOVERYCLI_H

#include "simdiscovery.h"

class QCommandLineParser;

namespace kivsim {

// Command-line settings of the discovery responder and of the TCP listen address.
struct SimDiscoveryOptions
{
    bool enabled = false;
    QVector<SimDiscoveryReply> replies;
    SimDiscoveryFlood flood;
};

struct SimListenOption
{
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0;
};

class SimDiscoveryCli
{
public:
    // --discovery, --discovery-reply ADDR=NAME, --discovery-delay MS,
    // --discovery-flood N, --listen ADDRESS:PORT.
    static void addOptions(QCommandLineParser &parser);
    // False with the reason when an option is wrong.
    static bool read(const QCommandLineParser &parser, SimDiscoveryOptions *discovery, SimListenOption *listen,
                     QString *error);

    // "127.0.0.2=NAME"; in NAME, "\0" is a NUL byte and "\\" a backslash.
    static bool parseReply(const QString &text, SimDiscoveryReply *reply);
    // "ADDRESS:PORT", the address in 127.0.0.0/8, port 0..65535 (0: any).
    static bool parseListen(const QString &text, SimListenOption *listen);
    // Configures and starts the responder, then prints "DISCOVERY <port>"
    // (and, when printProbes, one describe() line per probe).
    static bool start(SimDiscovery &discovery, const SimDiscoveryOptions &options, bool printProbes,
                      const std::function<void(const QString &)> &printLine);
    // "PROBE <address>:<port> <payload>" with non-printable bytes as \xNN.
    static QString describe(const SimDiscoveryProbe &probe);
};

} // namespace kivsim

#endif
