#ifndef SYSTEMPROBE_H
#define SYSTEMPROBE_H

// The decisions behind wekCommon's system probes, kept apart from the calls
// that ask the system so that they can be checked on any machine.

#include <QByteArray>
#include <QString>

namespace kivprobe {

// System type code from the product name and kernel version (see getSystemType).
int systemTypeFor(const QString &productName, const QString &kernelVersion);
bool isKylinV10Sp1For(const QString &productName, const QString &kernelVersion);
bool isLoongarchFor(const QString &productName, const QString &kernelVersion);

// Four decimal numbers 0..255 separated by dots, without signs, blanks or
// leading zeros (a leading zero would be read as octal by some tools).
bool isDottedIPv4(const QString &address);

// A dotted IPv4 address in 127.0.0.0/8: the only addresses test switches may
// send traffic to.
bool isLoopbackIPv4(const QString &address);

// Whether ping's standard output reports an answer.
bool pingAnswered(const QByteArray &output);

// The 102-byte wake-on-LAN packet for a hardware address text; empty when the
// text is refused.
QByteArray wakeOnLanPacket(const QString &mac);

} // namespace kivprobe

#endif // SYSTEMPROBE_H
