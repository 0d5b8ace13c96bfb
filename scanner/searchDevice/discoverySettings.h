#ifndef DISCOVERYSETTINGS_H
#define DISCOVERYSETTINGS_H

// The discovery and USB settings of the main configuration file that every
// device search reads the same way (the start-up search, the device list's
// repeated search, the connection choice's automatic search): the probe texts
// and known names of group BroadCast, the show-all switch, and the USB vendor
// id and product entries of group LinuxUsb.

#include <QMap>
#include <QString>
#include <QStringList>

class AppConfig;

struct discoverySettings
{
    QString queryRequest;  // BroadCast/QueryRequest as read
    QStringList probeTexts; // queryRequest split at "%", empty parts kept
    QString knownNames;    // every other value of group BroadCast, joined
    QString showAllDevice; // Show/ShowAllDevice as read
    QString vids;          // LinuxUsb/Vid
    QString productText;   // every other value of group LinuxUsb, joined
    QString pids;          // each product id followed by "%"
    QMap<QString, QString> usbModels; // product id -> model text

    // Group BroadCast and Show/ShowAllDevice.
    void readBroadcast(AppConfig &config);
    // Group LinuxUsb. An entry without "&" is a product id without model
    // text; one without a product id is skipped.
    void readUsb(AppConfig &config);

    // The known names of the main configuration file at cfgPath, read now
    // (empty when the file cannot be opened).
    static QString knownNamesIn(const QString &cfgPath);
};

#endif // DISCOVERYSETTINGS_H
