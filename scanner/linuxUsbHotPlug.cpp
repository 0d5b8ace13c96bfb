#include "linuxUsbHotPlug.h"

linuxUsbHotPlug::linuxUsbHotPlug(QObject *parent) : QObject(parent) {}

linuxUsbHotPlug::~linuxUsbHotPlug() = default;

bool linuxUsbHotPlug::registerHotplugMonitorService(int devClass, int vid, int pid)
{
    Q_UNUSED(devClass);
    Q_UNUSED(vid);
    Q_UNUSED(pid);
    return false;
}

void linuxUsbHotPlug::deregisterHotplugMonitorService() {}
