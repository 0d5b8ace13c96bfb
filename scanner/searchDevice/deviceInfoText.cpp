#include "deviceInfoText.h"

#include "common/kivCommonDef.h"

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
