// The receiver's rules on what it accepts: the file name, the peer, the
// readers of the frame and its JSON.
#include "pushScanRecvFile.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "kivutil.h"

#include <QDateTime>
#include <QHostAddress>
#include <QStringList>

namespace {

// Types a scan is delivered in; anything else could be run or opened as
// something it is not.
const char *const kAllowedExtensions[] = {"jpg", "jpeg", "pdf", "tif", "tiff", "png", "bmp", "ofd"};

bool isAllowedExtension(const QString &ext)
{
    for (const char *allowed : kAllowedExtensions)
        if (ext.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Non-empty, no path separator of either kind, no NUL or control character.
bool isPlainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F
            || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QHostAddress normalised(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

} // namespace

quint16 pushScanRecvFile::GetUint16(QByteArray &data, int index)
{
    return KivUtil::GetUint16(data, index);
}

quint32 pushScanRecvFile::GetUint32(QByteArray &data, int index)
{
    return KivUtil::GetUint32(data, index);
}

QString pushScanRecvFile::ParseJsonValue(const QString &json, const QString &path)
{
    return KivUtil::ParseJsonValue(json, path);
}

QString pushScanRecvFile::outputFileName(const QString &pushedName, const QDateTime &now)
{
    // Folders in the pushed name are dropped; of the rest the base is the
    // text before the first dot and the extension the piece after it.
    const QString plain = pushedName.section(QLatin1Char('/'), -1);
    const QStringList pieces = plain.split(QLatin1Char('.'));
    const QString base = pieces.value(0);
    const QString ext = pieces.value(1);
    if (isPlainName(base) && isAllowedExtension(ext))
        return base + QLatin1Char('.') + ext;

    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss-zzz"));
    KIV_LOG_WARN("file name err use defalut time {}", stamp);
    // Keep a type the name did give ("page.one.pdf" is a PDF), else none.
    QString stampExt;
    if (isAllowedExtension(ext))
        stampExt = ext;
    else if (pieces.size() > 1 && isAllowedExtension(pieces.last()))
        stampExt = pieces.last();
    return stampExt.isEmpty() ? stamp : stamp + QLatin1Char('.') + stampExt;
}

bool pushScanRecvFile::isCurrentDevice(const QHostAddress &peer)
{
    const QStringList fields = wekCommon::getDeviceInfo().split(QLatin1Char(';'));
    if (fields.size() != 3 || fields.at(0) != NET_CONNECT)
        return false;
    const QHostAddress device(fields.at(2).trimmed());
    return !device.isNull() && !peer.isNull() && normalised(peer) == normalised(device);
}
