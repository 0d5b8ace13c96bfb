#ifndef SCANFILENAME_H
#define SCANFILENAME_H

#include <QDateTime>
#include <QString>

struct PicNameInfos;

namespace kivscan {

// The name a scan call gives the device for its files, read from one clock
// reading. With a prefix: the prefix, then "_yyyy-MM-dd", "_hh-mm-ss" and
// "_number" as the three switches ask. Without one: the record's own name,
// the date and time "yyyy-MM-dd_hh-mm-ss" and "number", joined by "_".
// "number" is passed on as it stands: the device link puts the page number
// in its place.
QString scanOutputName(const QString &prefix, const PicNameInfos &infos, const QString &recordName,
                       const QDateTime &now);

} // namespace kivscan

#endif // SCANFILENAME_H
