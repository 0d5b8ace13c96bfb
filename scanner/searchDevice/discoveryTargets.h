#ifndef DISCOVERYTARGETS_H
#define DISCOVERYTARGETS_H

// Where the discovery probes go: the limited broadcast address and every
// interface's broadcast address on UDP port 15999, or, in tests, the loopback
// targets of KIV_TEST_DISCOVERY_TARGETS (see testSeam.h).

#include <QHostAddress>
#include <QString>
#include <QVector>

struct discoveryTarget
{
    QHostAddress address;
    quint16 port = 0;
};

namespace discoveryTargets {

inline constexpr quint16 kDiscoveryPort = 15999;
inline constexpr const char *kTargetsVariable = "KIV_TEST_DISCOVERY_TARGETS";

// "ADDRESS:PORT[,...]": true with the targets when every entry is an IPv4
// address in 127.0.0.0/8 with a port 1..65535; false with the reason otherwise.
bool parse(const QString &text, QVector<discoveryTarget> *targets, QString *reason);

// The test switch, read once per process. *isSet tells whether it is given;
// when it is refused the result is empty (nothing must be sent) and the
// refusal is logged once.
QVector<discoveryTarget> testOverride(bool *isSet);

// The probe destinations in sending order. bcastWord is the word of the
// owner's log line for each interface broadcast ("broadcast" or "bcast").
QVector<discoveryTarget> destinations(const char *bcastWord);

} // namespace discoveryTargets

#endif // DISCOVERYTARGETS_H
