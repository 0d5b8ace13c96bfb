#include "reportedDeviceName.h"

namespace {
// Longest device name taken from a configuration reply.
constexpr int kMaxDeviceNameLength = 64;
} // namespace

const QString kivReportedName::kMakerWord = QStringLiteral("Quelmar");

bool kivReportedName::isUsable(const QString &name)
{
    if (name.isEmpty() || name.size() > kMaxDeviceNameLength)
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char(';') || c == QLatin1Char('&') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}
