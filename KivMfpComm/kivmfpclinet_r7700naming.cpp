#include "kivmfpclinet_r7700naming.h"

#include "kivscannaming.h"

namespace KivR7700Naming {

QString pageName(const QString &pattern, const QString &deviceName, bool multiScan, int pass)
{
    if (!pattern.contains(QLatin1String("number")))
        return pattern + KivScanNaming::extensionPart(deviceName);
    const int cut = pattern.lastIndexOf(QLatin1Char('_'));
    QString prefix = cut < 0 ? pattern : pattern.left(cut);
    // A device name with a page number after its first character keeps it.
    if (deviceName.indexOf(QLatin1Char('_'), 1) >= 0)
        return prefix + deviceName.mid(deviceName.indexOf(QLatin1Char('_')));
    if (multiScan)
        prefix += QLatin1Char('_') + QString::number(pass);
    return prefix + KivScanNaming::extensionPart(deviceName);
}

} // namespace KivR7700Naming
