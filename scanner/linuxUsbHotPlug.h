#ifndef LINUXUSBHOTPLUG_H
#define LINUXUSBHOTPLUG_H

#include <QObject>

// Reports arrival and removal of one USB device (by vendor and product id).
//
// This first stage is the monitor's outward face that the main window uses;
// it registers nothing yet.
class linuxUsbHotPlug : public QObject
{
    Q_OBJECT
public:
    explicit linuxUsbHotPlug(QObject *parent);
    ~linuxUsbHotPlug() override;

    bool registerHotplugMonitorService(int devClass, int vid, int pid);
    // Harmless on a monitor that registered nothing.
    void deregisterHotplugMonitorService();

signals:
    void deviceHotplugSig(bool isAttached);
};

#endif // LINUXUSBHOTPLUG_H
