/*
 * Makes the system-probe decisions from plain texts: the system type and two system checks, IPv4
 * text checks, reading ping's output and building a wake-on-LAN packet. Each function only takes
 * the gathered strings and returns a value; an empty byte array means the input was refused.
 */
#include "systemProbe.h"

#include <QStringList>

namespace kivprobe {

namespace {
struct SystemWord
{
    const char *word;
    int type;
};

// First word found in the product name decides; Astra is refined by the kernel.
const SystemWord kSystemWords[] = {
    {"Windows", 0},
    {"Kylin", 1},
    {"UnionTech", 2},
    {"Ubuntu", 3},
    {"Astra", 4},
};
constexpr int kAstraNewKernel = 7;
constexpr int kUnknownSystem = 0;
} // namespace

int systemTypeFor(const QString &productName, const QString &kernelVersion)
{
    // The table's order decides, not where a word appears in the name. A name holding both "Kylin"
    // and "Ubuntu" gives 1, and "Astra" with kernel "6.1.0" gives kAstraNewKernel, 7.
    for (const SystemWord &entry : kSystemWords) {
        if (!productName.contains(QLatin1String(entry.word)))
            continue;
        if (entry.type == 4 && kernelVersion.contains(QLatin1String("6.")))
            return kAstraNewKernel;
        return entry.type;
    }
    return kUnknownSystem;
}

bool isKylinV10Sp1For(const QString &productName, const QString &kernelVersion)
{
    return productName == QLatin1String("Kylin V10 SP1")
           || kernelVersion.contains(QLatin1String("20201125"));
}

bool isLoongarchFor(const QString &productName, const QString &kernelVersion)
{
    return productName.contains(QLatin1String("UnionTech"))
           && kernelVersion.contains(QLatin1String("loongson"));
}

bool isDottedIPv4(const QString &address)
{
    // KeepEmptyParts keeps "1..2.3" at four parts, so the empty part is refused below instead of
    // being dropped.
    const QStringList parts = address.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (part.size() > 1 && part.at(0) == QLatin1Char('0'))
            return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool isLoopbackIPv4(const QString &address)
{
    return isDottedIPv4(address) && address.section(QLatin1Char('.'), 0, 0) == QLatin1String("127");
}

bool pingAnswered(const QByteArray &output)
{
    // Uppercasing lets "ttl=64 time=1.2 ms" match in any case.
    const QByteArray upper = output.toUpper();
    return upper.contains("TTL") && upper.contains("MS");
}

QByteArray wakeOnLanPacket(const QString &mac)
{
    constexpr int kMinMacText = 16;
    constexpr int kAddressBytes = 6;
    constexpr int kRepeats = 16;
    if (mac.size() < kMinMacText)
        return QByteArray();

    // Each pair ends at the ':' found from these positions; the last pair
    // follows the ':' found from position 14.
    const int searchFrom[kAddressBytes] = {0, 3, 6, 9, 12, 14};
    QByteArray address;
    // For "AA:BB:CC:DD:EE:FF" the colons at 2, 5, 8, 11 and 14 give AA to EE, taken from the two
    // characters before each colon. The last search, from 14, finds that colon again and takes the
    // two characters after it, FF.
    for (int i = 0; i < kAddressBytes; ++i) {
        const int colon = mac.indexOf(QLatin1Char(':'), searchFrom[i]);
        if (colon < 0)
            return QByteArray();
        const QString pair = (i < kAddressBytes - 1) ? mac.mid(colon - 2, 2) : mac.mid(colon + 1, 2);
        if (pair.isEmpty())
            return QByteArray();
        bool ok = false;
        const uint value = pair.toUInt(&ok, 16);
        if (!ok || value > 0xFF)
            return QByteArray();
        address.append(static_cast<char>(value));
    }

    // Six 0xFF bytes, then the six-byte address sixteen times: 6 + 96 = 102 bytes.
    QByteArray packet(6, static_cast<char>(0xFF));
    for (int i = 0; i < kRepeats; ++i)
        packet.append(address);
    return packet;
}

} // namespace kivprobe
