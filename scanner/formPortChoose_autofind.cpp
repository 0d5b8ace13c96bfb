// formPortChoose: the automatic search (USB probe, discovery probes, reply
// window) and its end step, which fills the device combo.
#include "formPortChoose.h"
#include "ui_formPortChoose.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "searchDevice/deviceDiscovery.h"
#include "searchDevice/deviceInfoText.h"
#include "searchDevice/searchSettings.h"

#include <QMessageBox>
#include <QTimer>

// Does nothing unless the automatic-search choice is checked. Otherwise it clears the previous
// results and the combo, enters busy mode, runs both USB probes and then starts the network
// search, which ends in TimerTimeOut.
void formPortChoose::on_btnAutoFindUpdate_clicked()
{
    KIV_LOG_INFO("port ui auto find ip");
    if (!ui->cbUseAutoFind->isChecked())
        return;
    disableUi();
    vecFindDevices.clear();
    vecUsbDevices.clear();
    ui->comAutoFindDevices->clear();
    ui->btnAutoFindUpdate->setEnabled(false);

    findWinUsb();
    findLinuxUsbByLibusb();

    // Probe texts come from the configured send string split at '%', with empty parts kept: "a%%b"
    // gives a, an empty text and b.
    listQueryRequest = wekCommon::getUdpSend().split(QLatin1Char('%'), Qt::KeepEmptyParts);
    discovery->setProbeTexts(listQueryRequest);
    // Read at each search, so a device the start-up search lists is listed here too.
    discovery->setKnownNames(searchSettings::knownNames(wekCommon::getCfgFilePath()));
    if (discovery->endTimer())
        KIV_LOG_INFO("del serach timer");
    discovery->start();
}

void formPortChoose::getScannerData()
{
    discovery->getScannerData();
}

void formPortChoose::TimerTimeOut()
{
    KIV_LOG_INFO("timeout find device {} then check last device", vecFindDevices.size());
    KIV_LOG_INFO("totoal find {} devices", vecFindDevices.size());
    if (QTimer *timer = discovery->endTimer())
        timer->stop();
    // An empty result shows one joined warning about power, network and the USB cable, then leaves
    // busy mode.
    if (vecFindDevices.isEmpty()) {
        KIV_LOG_INFO("not find device");
        showWarnBox(portUiLanShow.strNotConnected + portUiLanShow.strCheckPower + portUiLanShow.strCheckNetwork
                    + portUiLanShow.strCheckUsbCable);
        enableUi();
        return;
    }
    KIV_LOG_INFO("btn find set enable");

    // Keeps the first copy of each record, so [A, B, A, C, B] becomes [A, B, C]; j walks downward
    // so that a removal never shifts an index still to be visited.
    for (int i = 0; i < vecFindDevices.size(); ++i) {
        const QString kept = vecFindDevices.at(i);
        for (int j = vecFindDevices.size() - 1; j > i; --j) {
            if (vecFindDevices.at(j) == kept) {
                KIV_LOG_INFO("is same ip remove {}", kept);
                vecFindDevices.removeAt(j);
            }
        }
    }

    ui->comAutoFindDevices->clear();
    QStringList entries;
    for (int i = 0; i < vecFindDevices.size();) {
        KIV_LOG_INFO("check {} devive info", i);
        const QString &record = vecFindDevices.at(i);
        // Field 0 is the record's connection kind; only network and libusb records reach the
        // combo.
        const QString kind = deviceInfoText::field(record, 0);
        if (kind != NET_CONNECT && kind != LINUX_USB_CONNECT_BY_LIBUSB) {
            // Dropped from the list as well, so that entry i stays record i.
            KIV_LOG_INFO("unkown connect type skip");
            vecFindDevices.removeAt(i);
            continue;
        }
        if (kind == NET_CONNECT)
            KIV_LOG_INFO("net device show not change");
        const QString shown = deviceInfoText::displayText(record, mapSuportUsbs);
        KIV_LOG_INFO("the {} device info is {}", i, shown);
        entries << shown;
        ++i;
    }
    ui->comAutoFindDevices->addItems(entries);
    KIV_LOG_INFO("find auto ip finish");
    // Both ends of this step leave busy mode.
    enableUi();
}
