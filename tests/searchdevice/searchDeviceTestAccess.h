/*
 * Gives tests direct references to a searchDevice's configuration strings, USB model map, found
 * and network lists, check flag, client options and wake-up address, plus its load and
 * whole-search calls. A test can preset a field, run a step and read back what changed. Each
 * reference aliases the live member, so it is valid only while that object lives, and writing
 * through it changes the object itself.
 */
#ifndef SEARCHDEVICETESTACCESS_H
#define SEARCHDEVICETESTACCESS_H

#include "searchDevice/searchDevice.h"

// The tests' view of a search object's state.
class searchDeviceTestAccess
{
public:
    static bool load(searchDevice &s, const QString &appDir) { return s.loadConfiguration(appDir); }
    static QStringList &probeTexts(searchDevice &s) { return s.listQueryRequest; }
    static QString &knownNames(searchDevice &s) { return s.strKnownNames; }
    static QString &vids(searchDevice &s) { return s.strVids; }
    static QString &pids(searchDevice &s) { return s.strPids; }
    static QMap<QString, QString> &usbModels(searchDevice &s) { return s.mapSuportUsbs; }
    static QString &deviceType(searchDevice &s) { return s.strDeviceType; }
    static QVector<QString> &found(searchDevice &s) { return s.foundDevices; }
    static QVector<QString> &net(searchDevice &s) { return s.netDevices; }
    // Returned by reference because std::atomic cannot be copied; callers use load() and store()
    // on the real flag.
    static std::atomic<bool> &lastDevicesChecked(searchDevice &s) { return s.lastDevicesChecked; }
    static QStringList &clientOptions(searchDevice &s) { return s.clientOptions; }
    // The whole search with the configuration of appDir.
    static int search(searchDevice &s, const QString &appDir, QString &deviceInfo)
    {
        // deviceInfo is passed through by reference, so the caller sees whatever startSearchIn
        // writes into it.
        return s.startSearchIn(appDir, deviceInfo);
    }
    static QString &wakeUpMac(searchDevice &s) { return s.strWakeUpMac; }
    static QString &wakeUpIp(searchDevice &s) { return s.strWakeUpIp; }
};

#endif // SEARCHDEVICETESTACCESS_H
