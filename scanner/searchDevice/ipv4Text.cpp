/*
 * Handles user-typed dotted IPv4 text: isTypedAddress matches the whole text against one cached
 * anchored pattern, and normalised rewrites four all-digit parts as plain decimal numbers. Text
 * that fails either step is left for the caller to refuse.
 */
#include "ipv4Text.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
// A typed address part longer than this is no number a user meant.
constexpr int kMaxTypedPartDigits = 9;

const QRegularExpression &typedAddressPattern()
{
    // Built once on first use and shared by every call afterwards.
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
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return text;
    QStringList numbers;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > kMaxTypedPartDigits)
            return text;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return text;
        }
        // Base 10 so "010" becomes "10", not octal 8.
        numbers << QString::number(part.toUInt(nullptr, 10));
    }
    return numbers.join(QLatin1Char('.'));
}

} // namespace ipv4Text
