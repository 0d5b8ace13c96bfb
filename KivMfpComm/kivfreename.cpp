#include "kivfreename.h"

namespace KivFreeName {

QString withSuffix(const QString &name, int n)
{
    if (n < 2)
        return name;
    // A leading dot starts a hidden name, not an extension.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int cut = dot > 0 ? dot : name.size();
    return name.left(cut) + QLatin1Char('_') + QString::number(n) + name.mid(cut);
}

} // namespace KivFreeName
