#include "pushScanName.h"

#include "common/kivLog.h"
#include "common/safeText.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

namespace pushScanName {

namespace {

// Types a scan is delivered in; anything else could be run or opened as
// something it is not.
const char *const kAllowedExtensions[] = {"jpg", "jpeg", "pdf", "tif", "tiff", "png", "bmp", "ofd"};
// Room for "_<kMaxNumber>" after the base.
constexpr int kNumberRoomBytes = 4;

bool isAllowedExtension(const QString &ext)
{
    for (const char *allowed : kAllowedExtensions)
        if (ext.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Non-empty, no path separator of either kind, and nothing a device name may
// not hold either: no control, line-breaking or direction-changing
// character.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && safeText::isPlain(name);
}

bool fitsWithNumber(const QString &name)
{
    return QFile::encodeName(name).size() + kNumberRoomBytes <= kMaxNameBytes;
}

} // namespace

QString outputFileName(const QString &pushedName, const QDateTime &now)
{
    // Folders in the pushed name are dropped; of the rest the base is the
    // text before the first dot and the extension the piece after it.
    const QString plain = pushedName.section(QLatin1Char('/'), -1);
    const QStringList pieces = plain.split(QLatin1Char('.'));
    const QString base = pieces.value(0);
    const QString ext = pieces.value(1);
    const QString name = base + QLatin1Char('.') + ext;
    if (isPlainName(base) && isAllowedExtension(ext) && fitsWithNumber(name))
        return name;

    // Keep a type the name did give ("page.one.pdf" is a PDF), else none.
    QString stampExt;
    if (isAllowedExtension(ext))
        stampExt = ext;
    else if (pieces.size() > 1 && isAllowedExtension(pieces.last()))
        stampExt = pieces.last();
    const QString stamp = timeStampName(now, stampExt);
    KIV_LOG_WARN("file name err use defalut time {}", stamp);
    return stamp;
}

QString timeStampName(const QDateTime &now, const QString &extension)
{
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss-zzz"));
    return extension.isEmpty() ? stamp : stamp + QLatin1Char('.') + extension;
}

QString numbered(const QString &name, int n)
{
    if (n == 0)
        return name;
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral("_%1").arg(n);
    return dot < 0 ? name + suffix : name.left(dot) + suffix + name.mid(dot);
}

QString extensionOf(const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace pushScanName
