// formPortChoose: the USB refresh and the USB probe.
#include "formPortChoose.h"
#include "ui_formPortChoose.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "searchDevice/deviceInfoText.h"
#include "searchDevice/usbProbe.h"

// Searches only while the USB box is checked, rebuilding the list from empty. The field shows the
// first record's text only when its kind (field 0) is a libusb or Windows USB connection;
// otherwise the field is emptied. An empty result also warns.
void formPortChoose::on_btnUsbUpdate_clicked()
{
    if (!ui->cbUseUsb->isChecked()) {
        KIV_LOG_INFO("not need find usb");
        return;
    }
    disableUi();
    vecUsbDevices.clear();
    findWinUsb();
    findLinuxUsbByLibusb();

    QString shown;
    if (!vecUsbDevices.isEmpty()) {
        const QString &record = vecUsbDevices.first();
        const QString kind = deviceInfoText::field(record, 0);
        if (kind == LINUX_USB_CONNECT_BY_LIBUSB || kind == WIN_USB_CONNECT)
            shown = deviceInfoText::displayText(record, mapSuportUsbs);
    }
    ui->leUsb->setText(shown);
    if (vecUsbDevices.isEmpty())
        showWarnBox(portUiLanShow.strNotConnected + portUiLanShow.strCheckPower + portUiLanShow.strCheckUsbCable);
    enableUi();
}

void formPortChoose::findWinUsb() {}

// A non-empty record is appended to both the USB list and the found list, and it sets
// strConnectType to the libusb kind.
void formPortChoose::findLinuxUsbByLibusb()
{
    const QString record =
        usbProbe::findLibusbDevice(wekCommon::getVids(), wekCommon::getPids(), listUsbClientOpts, usbProbe::kPortChoose);
    if (record.isEmpty())
        return;
    vecUsbDevices.append(record);
    vecFindDevices.append(record);
    strConnectType = LINUX_USB_CONNECT_BY_LIBUSB;
}
