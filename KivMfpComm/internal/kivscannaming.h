#ifndef KIVSCANNAMING_H
#define KIVSCANNAMING_H

#include <QString>

// Names of the pages a scan writes: the caller's pattern B combined with the
// device's file name D. A pattern containing "number" keeps the device's page
// number; otherwise the pattern is used as it stands with D's extension.
namespace KivScanNaming {

enum class Rule {
    Single,     // single scans and the end of a continuous scan
    Continuous, // start and continue batches of a continuous scan
};

// D from its first "." to its end; all of D when it has none.
QString extensionPart(const QString &deviceName);

QString targetName(const QString &pattern, const QString &deviceName, const QString &fileFormat, Rule rule);

} // namespace KivScanNaming

#endif // KIVSCANNAMING_H
