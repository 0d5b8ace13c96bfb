#ifndef REPORTEDDEVICENAME_H
#define REPORTEDDEVICENAME_H

#include <QString>

// The device's own name, as its configuration reply gives it, before the
// program takes it into device-info texts and the remembered devices.
namespace kivReportedName {

// The maker's word: a name that holds it keeps its spelling.
extern const QString kMakerWord;

// Whether the name may be used: not empty, at most 64 characters, and
// nothing that would break the ";"-separated device-info text or the
// "&"-separated remembered device (deviceInfoText::isUsableName).
bool isUsable(const QString &name);

} // namespace kivReportedName

#endif // REPORTEDDEVICENAME_H
