#ifndef DEVICEDISPLAYTEXT_H
#define DEVICEDISPLAYTEXT_H

// How the device windows show a device record ("kind;name;address") to the
// user, shared by the device list and the connection-choice window:
//   net           model and address:         "M1 192.168.1.20"
//   linuxUsbScan  name and the model text of the product id (empty when the
//                 id is unknown or the model is a PN/PX one): "linuxUsbScan R7700"
//   scan-winUsb   the same, the product id taken from the driver's path
//   other kinds   not shown

#include <QMap>
#include <QString>
#include <QVector>

namespace deviceDisplayText {

enum class outcome
{
    Shown,       // *text holds the display text
    UnknownKind, // a kind the windows do not show
    Malformed,   // the record lacks a field its kind needs
};

outcome displayOf(const QString &record, const QMap<QString, QString> &usbModels, QString *text);

// Removes every later exact repeat of a record; first occurrences keep their
// place and order.
void dropRepeats(QVector<QString> &records);

} // namespace deviceDisplayText

#endif // DEVICEDISPLAYTEXT_H
