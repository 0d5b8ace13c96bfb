#include "reportedDeviceName.h"

#include "searchDevice/deviceInfoText.h"

namespace {
// Longest device name taken from a configuration reply.
constexpr int kMaxDeviceNameLength = 64;
} // namespace

const QString kivReportedName::kMakerWord = QStringLiteral("Quelmar");

bool kivReportedName::isUsable(const QString &name)
{
    return !name.isEmpty() && name.size() <= kMaxDeviceNameLength && deviceInfoText::isUsableName(name);
}
