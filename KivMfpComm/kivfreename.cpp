#include "kivfreename.h"

#include <QDir>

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

QString inFolder(const QString &folder, const QString &name)
{
    QString base = QDir(folder).absolutePath();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + name;
}

} // namespace KivFreeName
