/*
 * Builds the device's file name from one clock reading.
 */
#include "scanFileName.h"

#include "setting/setting.h"

namespace kivscan {

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("hh-mm-ss");
const QString kNumberWord = QStringLiteral("number");
} // namespace

QString scanOutputName(const QString &prefix, const PicNameInfos &infos, const QString &recordName,
                       const QDateTime &now)
{
    // Without a prefix the switches are ignored: record "r" always gives
    // "r_<yyyy-MM-dd>_<hh-mm-ss>_number".
    if (prefix.isEmpty())
        return QStringLiteral("%1_%2_%3")
            .arg(recordName, now.toString(kDateFormat + QLatin1Char('_') + kTimeFormat), kNumberWord);
    // With a prefix, each switch adds its part in date, time, number order; with all three off the
    // name is just the prefix.
    QString name = prefix;
    if (infos.bDate)
        name += QLatin1Char('_') + now.toString(kDateFormat);
    if (infos.bTime)
        name += QLatin1Char('_') + now.toString(kTimeFormat);
    if (infos.bPicNum)
        name += QLatin1Char('_') + kNumberWord;
    return name;
}

} // namespace kivscan
