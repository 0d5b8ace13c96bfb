#ifndef IPV4TEXT_H
#define IPV4TEXT_H

// IPv4 addresses as a user types them: four numbers 0..255 with dots, where
// a number may carry leading zeros ("192.168.001.010"). Before such a text is
// compared, pinged or stored it is normalised, since ping would read "010" as
// octal.

#include <QString>

namespace ipv4Text {

// Whether the whole text is a typed dotted address (leading zeros allowed):
// the check of the device list, the IPv4 entry and the connection choice.
bool isTypedAddress(const QString &text);

// Each of four dot-separated digit parts rewritten as the decimal number it
// spells: "192.168.001.010" gives "192.168.1.10", "08" gives "8". Any other
// text (not four parts, a part that is empty, not digits or too long to be a
// number a user meant) comes back unchanged for the checks to refuse.
QString normalised(const QString &text);

} // namespace ipv4Text

#endif // IPV4TEXT_H
