#include "ipv4Text.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
const QRegularExpression &typedAddressPattern()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)")));
    return pattern;
}
} // namespace

namespace ipv4Text {

bool isTypedAddress(const QString &text)
{
    return typedAddressPattern().match(text).hasMatch();
}

QString normalised(const QString &text)
{
    if (!isTypedAddress(text))
        return text;
    QStringList parts = text.split(QLatin1Char('.'));
    for (QString &part : parts)
        part = QString::number(part.toUInt(nullptr, 10));
    return parts.join(QLatin1Char('.'));
}

} // namespace ipv4Text
