/*
 * Builds each device-info text form as ";"-joined fields and takes those texts apart again. It
 * also derives the model and display text that the windows show, and the "model&address" entries
 * that remember a choice. Readers use QStringList::value, so a missing field reads as empty
 * instead of failing.
 */
#include "deviceInfoText.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/safeText.h"
#include "ipv4Text.h"

namespace {
const QString kMaker = QStringLiteral("Quelmar");
const QString kRememberedSuffix = QStringLiteral("xxx");
} // namespace

namespace deviceInfoText {

QString netRecord(const QString &name, const QString &address)
{
    return QStringLiteral("%1;%2;%3").arg(NET_CONNECT, name, address);
}

QString rememberedRecord(const QString &model, const QString &address)
{
    QString plainModel = model;
    const QString makerPrefix = kMaker + QLatin1Char('.');
    if (plainModel.startsWith(makerPrefix))
        plainModel.remove(0, makerPrefix.size());
    return QStringLiteral("%1;%2.%3.%4;%5").arg(NET_CONNECT, kMaker, plainModel, kRememberedSuffix, address);
}

QString manualRecord(const QString &address)
{
    // This form has two fields, the placeholder and the address, with no separate name.
    return QStringLiteral("%1;%2").arg(DEIVEC_NAME_MANUAL_ADD_NET, address);
}

QString libusbRecord(const QString &vendorAndProduct)
{
    // The kind and the name field are both the libusb word, so the name field carries no device
    // name.
    return LINUX_USB_CONNECT_BY_LIBUSB + QLatin1Char(';') + LINUX_USB_CONNECT_BY_LIBUSB + QLatin1Char(';')
           + vendorAndProduct;
}

QString printerNodeRecord(const QString &nodePath)
{
    return LINUX_USB_CONNECT + QLatin1Char(';') + LINUX_USB_CONNECT_BY_LIBUSB + QLatin1Char(';') + nodePath;
}

QString winUsbRecord(const QString &name, const QString &path)
{
    return WIN_USB_CONNECT + QLatin1Char(';') + name + QLatin1Char(';') + path;
}

bool isUsableName(const QString &name)
{
    return !name.contains(QLatin1Char(';')) && !name.contains(QLatin1Char('&')) && safeText::isPlain(name);
}

QStringList fields(const QString &info)
{
    return info.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

QString field(const QString &info, int n)
{
    return fields(info).value(n);
}

bool isNetRecord(const QString &info)
{
    return field(info, 0) == NET_CONNECT;
}

// Only the third field is rewritten; any fields after it are kept when the parts are rejoined.
QString withDecimalAddress(const QString &info)
{
    QStringList parts = fields(info);
    if (parts.size() < 3 || parts.at(0) != NET_CONNECT)
        return info;
    parts[2] = ipv4Text::normalised(parts.at(2));
    return parts.join(QLatin1Char(';'));
}

// "A.B.C" gives "B", "A.B" gives "B", and "A.B.C.D" gives "B.C".
QString modelOfName(const QString &name)
{
    const int first = name.indexOf(QLatin1Char('.'));
    if (first < 0)
        return name;
    const int last = name.lastIndexOf(QLatin1Char('.'));
    if (last == first)
        return name.mid(first + 1);
    return name.mid(first + 1, last - first - 1);
}

QString suffixOfName(const QString &name)
{
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

QString secondDotField(const QString &name)
{
    // Unlike modelOfName, "A.B.C.D" gives only "B" here.
    return name.split(QLatin1Char('.'), Qt::KeepEmptyParts).value(1);
}

bool isManualModel(const QString &model)
{
    // A substring test, so any part of the placeholder counts. The empty check is needed because
    // an empty model is contained in every text.
    return !model.isEmpty() && DEIVEC_NAME_MANUAL_ADD_NET.contains(model);
}

QString shownNetModel(const QString &name)
{
    const int last = name.lastIndexOf(QLatin1Char('.'));
    const QString withoutSuffix = last < 0 ? name : name.left(last);
    return withoutSuffix.mid(withoutSuffix.lastIndexOf(QLatin1Char('.')) + 1);
}

QString shownUsbModel(const QString &productId, const QMap<QString, QString> &models)
{
    const QString model = models.value(productId);
    const QString upper = model.toUpper();
    if (upper.contains(DEIVEC_NAME_PN) || upper.contains(DEIVEC_NAME_PX)) {
        KIV_LOG_WARN("find pn px device set empty show name");
        return QString();
    }
    return model;
}

QString displayText(const QString &info, const QMap<QString, QString> &models, shownAs *how)
{
    const QStringList parts = fields(info);
    const QString kind = parts.value(0);
    const QString name = parts.value(1);
    const QString address = parts.value(2);
    // complete starts from the field count, and each path split needed by a USB kind can clear it.
    // The text is still built from empty parts so that callers get a line.
    bool complete = parts.size() >= 3;
    QString text;
    if (kind == NET_CONNECT) {
        text = shownNetModel(name) + QLatin1Char(' ') + address;
    } else if (kind == LINUX_USB_CONNECT_BY_LIBUSB || kind == WIN_USB_CONNECT) {
        QStringList idPieces;
        if (kind == LINUX_USB_CONNECT_BY_LIBUSB) {
            idPieces = address.split(QLatin1Char('&'), Qt::KeepEmptyParts);
        } else {
            const QStringList pathPieces = address.split(QLatin1Char('#'), Qt::KeepEmptyParts);
            complete = complete && pathPieces.size() >= 2;
            idPieces = pathPieces.value(1).split(QLatin1Char('&'), Qt::KeepEmptyParts);
        }
        complete = complete && idPieces.size() >= 2;
        QString productId = idPieces.value(1);
        if (kind == WIN_USB_CONNECT) {
            // Only the other system's driver path cuts at the last "_"; a libusb id is used as
            // split.
            productId = productId.mid(productId.lastIndexOf(QLatin1Char('_')) + 1);
            KIV_LOG_INFO("win usb pid is {}", productId);
        }
        text = name + QLatin1Char(' ') + shownUsbModel(productId, models);
    } else {
        if (how)
            *how = complete ? shownAs::UnknownKind : shownAs::Malformed;
        return QString();
    }
    if (how)
        *how = complete ? shownAs::Text : shownAs::Malformed;
    return text;
}

void dropRepeats(QVector<QString> &records)
{
    for (int i = 0; i < records.size(); ++i) {
        for (int j = records.size() - 1; j > i; --j) {
            if (records.at(j) == records.at(i)) {
                KIV_LOG_INFO("is same ip remove {}", records.at(j));
                records.remove(j);
            }
        }
    }
}

bool splitRememberedEntry(const QString &entry, QString *model, QString *address)
{
    // Parts after the second "&" are ignored.
    const QStringList parts = entry.split(QLatin1Char('&'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return false;
    *model = parts.at(0);
    *address = parts.at(1);
    return true;
}

QString rememberedEntry(const QString &model, const QString &address)
{
    return QStringLiteral("%1&%2").arg(model, address);
}

} // namespace deviceInfoText
