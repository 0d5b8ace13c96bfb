#ifndef KIVMFPCLINET_R7700NAMING_H
#define KIVMFPCLINET_R7700NAMING_H

#include <QString>

// Names of the pages an R7700-family scan writes: the caller's pattern with
// the device's file name. A pattern containing "number" keeps the device's
// page number; a multi-scan device's names without one get the pass number.
namespace KivR7700Naming {

QString pageName(const QString &pattern, const QString &deviceName, bool multiScan, int pass);

} // namespace KivR7700Naming

#endif // KIVMFPCLINET_R7700NAMING_H
