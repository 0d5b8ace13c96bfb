/*
 * Turns one stored device record into the line a device window shows, choosing the text by the
 * record's kind. USB kinds look their product id up in the model table. Net records show their
 * model and address. Other kinds, and records missing a field, give an outcome code instead of
 * text. dropRepeats removes repeated records before they are shown.
 */
#include "deviceDisplayText.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "deviceInfoText.h"

#include <QStringList>

namespace {

// The model text to show for a USB product id: blank for PN and PX models,
// whose names the windows do not show.
QString usbModelShown(const QMap<QString, QString> &usbModels, const QString &productId)
{
    // An id missing from the table gives an empty model, shown as empty.
    const QString model = usbModels.value(productId);
    const QString upper = model.toUpper();
    if (upper.contains(DEIVEC_NAME_PN) || upper.contains(DEIVEC_NAME_PX)) {
        KIV_LOG_WARN("find pn px device set empty show name");
        return QString();
    }
    return model;
}

// "...#...&<x>_<pid>#...": the part after the last "_" of the second "&"
// piece of the second "#" piece; false when a piece is missing.
bool winUsbProductId(const QString &path, QString *productId)
{
    // For "usb#vid_1234&pid_5678#x" the second "#" piece is "vid_1234&pid_5678", its second "&"
    // piece is "pid_5678", and the id is "5678". A piece without "_" is used whole.
    const QStringList hashPieces = path.split(QLatin1Char('#'), Qt::KeepEmptyParts);
    if (hashPieces.size() < 2)
        return false;
    const QStringList ampPieces = hashPieces.at(1).split(QLatin1Char('&'), Qt::KeepEmptyParts);
    if (ampPieces.size() < 2)
        return false;
    const QString &piece = ampPieces.at(1);
    *productId = piece.mid(piece.lastIndexOf(QLatin1Char('_')) + 1);
    return true;
}

} // namespace

namespace deviceDisplayText {

outcome displayOf(const QString &record, const QMap<QString, QString> &usbModels, QString *text)
{
    const QStringList fields = deviceInfoText::fields(record);
    if (fields.size() < 3) {
        KIV_LOG_WARN("device info has {} fields: {}", fields.size(), record);
        return outcome::Malformed;
    }
    const QString &kind = fields.at(0);
    const QString &name = fields.at(1);
    const QString &address = fields.at(2);
    // Logs the name without its last "." part; a name with no "." is logged whole.
    KIV_LOG_INFO("device info is {}", name.left(name.lastIndexOf(QLatin1Char('.'))) + QLatin1Char(' ') + address);

    QString productId;
    if (kind == WIN_USB_CONNECT) {
        if (!winUsbProductId(address, &productId))
            return outcome::Malformed;
        KIV_LOG_INFO("win usb pid is {}", productId);
    } else if (kind == LINUX_USB_CONNECT_BY_LIBUSB) {
        // A libusb address "04b8&0123" gives product id "0123".
        const QStringList ids = address.split(QLatin1Char('&'), Qt::KeepEmptyParts);
        if (ids.size() < 2)
            return outcome::Malformed;
        productId = ids.at(1);
    } else if (kind == NET_CONNECT) {
        // "Mk.Z20.S1" loses "S1", then keeps what follows the last ".", giving "Z20".
        const int last = name.lastIndexOf(QLatin1Char('.'));
        const QString withoutSuffix = last < 0 ? name : name.left(last);
        const QString model = withoutSuffix.mid(withoutSuffix.lastIndexOf(QLatin1Char('.')) + 1);
        *text = model + QLatin1Char(' ') + address;
        return outcome::Shown;
    } else {
        KIV_LOG_INFO("unkown connect type skip");
        return outcome::UnknownKind;
    }
    *text = name + QLatin1Char(' ') + usbModelShown(usbModels, productId);
    return outcome::Shown;
}

void dropRepeats(QVector<QString> &records)
{
    // j walks down from the end, so removing an entry never shifts an index still to be checked:
    // ["a","b","a","a"] becomes ["a","b"].
    for (int i = 0; i < records.size(); ++i) {
        for (int j = records.size() - 1; j > i; --j) {
            if (records.at(j) == records.at(i)) {
                KIV_LOG_INFO("is same ip remove {}", records.at(j));
                records.remove(j);
            }
        }
    }
}

} // namespace deviceDisplayText
