#include "deviceInfoText.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"

namespace {
const QString kMaker = QStringLiteral("Quelmar");
const QString kRememberedSuffix = QStringLiteral("xxx");
// A typed address part longer than this is no number a user meant.
constexpr int kMaxTypedPartDigits = 9;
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
    return QStringLiteral("%1;%2").arg(DEIVEC_NAME_MANUAL_ADD_NET, address);
}

QString libusbRecord(const QString &vendorAndProduct)
{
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
    return name.split(QLatin1Char('.'), Qt::KeepEmptyParts).value(1);
}

bool isManualModel(const QString &model)
{
    return !model.isEmpty() && DEIVEC_NAME_MANUAL_ADD_NET.contains(model);
}

QString shownNetModel(const QString &name)
{
    const int last = name.lastIndexOf(QLatin1Char('.'));
    const QString withoutSuffix = last < 0 ? name : name.left(last);
    return withoutSuffix.mid(withoutSuffix.lastIndexOf(QLatin1Char('.')) + 1);
}

QString usbProductId(const QString &info)
{
    const QString kind = field(info, 0);
    const QString address = field(info, 2);
    if (kind == LINUX_USB_CONNECT_BY_LIBUSB)
        return address.split(QLatin1Char('&'), Qt::KeepEmptyParts).value(1);
    if (kind == WIN_USB_CONNECT) {
        const QString idPart =
            address.split(QLatin1Char('#'), Qt::KeepEmptyParts).value(1).split(QLatin1Char('&'), Qt::KeepEmptyParts).value(1);
        const QString pid = idPart.mid(idPart.lastIndexOf(QLatin1Char('_')) + 1);
        KIV_LOG_INFO("win usb pid is {}", pid);
        return pid;
    }
    return QString();
}

QString shownUsbModel(const QString &productId, const QMap<QString, QString> &models)
{
    const QString model = models.value(productId);
    const QString upper = model.toUpper();
    if (upper.contains(QLatin1String("PN")) || upper.contains(QLatin1String("PX"))) {
        KIV_LOG_WARN("find pn px device set empty show name");
        return QString();
    }
    return model;
}

QString displayText(const QString &info, const QMap<QString, QString> &models, bool *known)
{
    const QStringList parts = fields(info);
    const QString kind = parts.value(0);
    const QString name = parts.value(1);
    const QString address = parts.value(2);
    if (known)
        *known = true;
    if (kind == NET_CONNECT)
        return shownNetModel(name) + QLatin1Char(' ') + address;
    if (kind == LINUX_USB_CONNECT_BY_LIBUSB || kind == WIN_USB_CONNECT)
        return name + QLatin1Char(' ') + shownUsbModel(usbProductId(info), models);
    if (known)
        *known = false;
    return QString();
}

QString typedIPv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return text;
    QStringList numbers;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > kMaxTypedPartDigits)
            return text;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return text;
        }
        numbers << QString::number(part.toUInt());
    }
    return numbers.join(QLatin1Char('.'));
}

bool splitRememberedEntry(const QString &entry, QString *model, QString *address)
{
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
