#ifndef IPV4TEXT_H
#define IPV4TEXT_H

// IPv4 addresses as a user types them: four numbers 0..255 with dots, where
// a number may carry leading zeros ("192.168.001.010"). Before such a text is
// compared, pinged or stored it is normalised, since ping would read "010" as
// octal.

#include <QString>

namespace ipv4Text {

// Whether the whole text is a typed dotted address (leading zeros allowed).
bool isTypedAddress(const QString &text);

// Each part as a decimal number without leading zeros: "192.168.001.010"
// gives "192.168.1.10". Text that is not a typed address comes back unchanged.
QString normalised(const QString &text);

} // namespace ipv4Text

#endif // IPV4TEXT_H
