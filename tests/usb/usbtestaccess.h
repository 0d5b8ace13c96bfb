#ifndef USBTESTACCESS_H
#define USBTESTACCESS_H

#include "kivmfpclienthb7linuxusb.h"
#include "kivmfpclinet.h"
#include "scriptedbulkio.h"
#include "usbcomm.h"

// Reaches the client's private state that the USB tests need: the save folder
// and the libusb link under the transport.
class KivMfpClinetTestAccess
{
public:
    static void setSaveDir(KivMfpClinet &c, const QString &dir) { c.saveDir = dir; }
    static KivMfpClientBase *transport(KivMfpClinet &c) { return c.transport; }
    static bool isWzDevice(KivMfpClinet &c) { return c.isWzDevice; }
    static UsbComm *usbLink(KivMfpClinet &c)
    {
        auto *t = dynamic_cast<KivMfpClientHb7LinuxUsb *>(c.transport);
        return t ? t->usb : nullptr;
    }
    // Gives a libusb client a scripted device in place of a real one.
    static std::shared_ptr<BulkScript> script(KivMfpClinet &c)
    {
        auto script = std::make_shared<BulkScript>();
        if (UsbComm *usb = usbLink(c))
            usb->setBulkIoForTesting(std::make_unique<ScriptedBulkIo>(script));
        return script;
    }
};

#endif // USBTESTACCESS_H
