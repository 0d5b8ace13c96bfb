/*
 * Derives a scanned page's final file name from the caller's pattern and the name the device gave
 * the file. A pattern without "number" is kept whole, plus the device name's extension. Otherwise
 * the text before the pattern's last underscore is joined to a tail of the device name, picked by
 * the rule and the file format.
 */
#include "kivscannaming.h"

namespace KivScanNaming {

QString extensionPart(const QString &deviceName)
{
    const int dot = deviceName.indexOf(QLatin1Char('.'));
    return dot < 0 ? deviceName : deviceName.mid(dot);
}

QString targetName(const QString &pattern, const QString &deviceName, const QString &fileFormat, Rule rule)
{
    if (!pattern.contains(QLatin1String("number")))
        return pattern + extensionPart(deviceName);

    const int lastPatternUnderscore = pattern.lastIndexOf(QLatin1Char('_'));
    const QString prefix = lastPatternUnderscore < 0 ? pattern : pattern.left(lastPatternUnderscore);
    // Only an underscore after the first character separates a page number.
    const int firstUnderscore = deviceName.indexOf(QLatin1Char('_'), 1);
    if (firstUnderscore < 0)
        return prefix + extensionPart(deviceName);
    if (rule == Rule::Continuous)
        return prefix + deviceName.mid(firstUnderscore);
    // Device name "a_1_2.jpg": a jpeg keeps "_2.jpg", while the Continuous rule would keep
    // "_1_2.jpg".
    if (fileFormat == QLatin1String("jpeg") || fileFormat == QLatin1String("jpg"))
        return prefix + deviceName.mid(deviceName.lastIndexOf(QLatin1Char('_')));
    return prefix + extensionPart(deviceName);
}

} // namespace KivScanNaming
