#ifndef DEVICEINFOTEXT_H
#define DEVICEINFOTEXT_H

// Every form of device-info text ("kind;name;address") that the device
// searches write, and the readers that take one apart. Pure text functions.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace deviceInfoText {

// --- the forms ---
// A discovered network device: "net;<reply name>;<dotted IPv4 address>".
QString netRecord(const QString &name, const QString &address);
// A remembered device that answered the ping: "net;Quelmar.<model>.xxx;<address>".
// A model already carrying the maker prefix loses it, so the name never reads
// "Quelmar.Quelmar.<model>".
QString rememberedRecord(const QString &model, const QString &address);
// A network device added by hand: the placeholder record, ";", the address.
QString manualRecord(const QString &address);
// A USB device opened through libusb: "linuxUsbScan;linuxUsbScan;<vvvv&pppp>".
QString libusbRecord(const QString &vendorAndProduct);
// A USB printer-class node: "linuxUsb;linuxUsbScan;<node path>".
QString printerNodeRecord(const QString &nodePath);
// A device of the other operating system's USB driver: "scan-winUsb;<name>;<path>".
QString winUsbRecord(const QString &name, const QString &path);

// A device name that may stand in these texts and in a remembered entry:
// no ";" (the fields' separator), no "&" (the remembered entry's), and no
// control or direction-changing character, which would let the name break a
// line or show as another name.
bool isUsableName(const QString &name);

// --- the readers ---
// The ";"-fields, empty ones kept.
QStringList fields(const QString &info);
// Field n (0-based), empty when missing.
QString field(const QString &info, int n);
bool isNetRecord(const QString &info);
// A network record whose address was stored or typed as text, with that
// address read part by part as decimal (ipv4Text::normalised): Qt and ping
// would read "127.000.000.010" as 127.0.0.8. Every other record, and every
// other field, comes back as it was.
QString withDecimalAddress(const QString &info);
// Model of a "maker.model.suffix" name: between the first and the last ".";
// all after the first "." with a single "."; the whole name without one.
QString modelOfName(const QString &name);
// The part after the last "." (the MAC text of a reply name); the whole name without one.
QString suffixOfName(const QString &name);
// The second "."-field of a name (empty when there is none): a reply's model.
QString secondDotField(const QString &name);
// Whether a chosen model is the placeholder model of a device added by hand.
bool isManualModel(const QString &model);

// --- what the device windows show for a record ---
// (the device list, and the connection choice's USB line and device combo)
// The model a window shows for a network device name: the name without its
// last "."-part, then of that what follows its last "." ("Mk.Z20.S1" gives
// "Z20", "Mk.Z20" gives "Mk", a name without "." is used whole).
QString shownNetModel(const QString &name);
// The model text shown for a USB product id: the table's text, left empty
// when the id is not in it or the text names a PN or PX model (any case).
QString shownUsbModel(const QString &productId, const QMap<QString, QString> &models);

enum class shownAs
{
    Text,        // the record's kind is shown
    UnknownKind, // a kind the windows do not show: no text
    Malformed,   // fewer than three fields, or a piece of the address a
                 // shown kind needs is missing
};
// The text a window shows for a record: "<model> <address>" for "net",
// "<name> <model text>" for "linuxUsbScan" and "scan-winUsb", whose product
// id is the second "&"-part of a libusb address, or the text after the last
// "_" of the second "&"-part of the second "#"-part of the other system's
// driver path. A malformed record of a shown kind still gets its text, with
// the missing parts read as empty; *how tells which case it was.
QString displayText(const QString &info, const QMap<QString, QString> &models, shownAs *how = nullptr);

// Removes every later exact repeat of a record (logged); first occurrences
// keep their place and order.
void dropRepeats(QVector<QString> &records);

// Remembered entry "model&address": false when it has no "&".
bool splitRememberedEntry(const QString &entry, QString *model, QString *address);
// The entry a choice stores: "model&address".
QString rememberedEntry(const QString &model, const QString &address);

} // namespace deviceInfoText

#endif // DEVICEINFOTEXT_H
