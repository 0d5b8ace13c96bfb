// formPortChoose: confirming a choice, which is sent to the main window and
// written to the Devices group of the main configuration file.
#include "formPortChoose.h"
#include "ui_formPortChoose.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"
#include "searchDevice/deviceInfoText.h"

// The three boxes are tried in a fixed order, auto find, then USB, then manual address, and only
// the first checked one is confirmed. A failed confirmation returns early, so the window stays
// open with its lists intact.
void formPortChoose::on_btnOk_clicked()
{
    KIV_LOG_INFO("port ui exit");
    // While isBusy is set, the click does nothing and the lists and fields are left as they are.
    if (isBusy)
        return;
    const bool useUsb = ui->cbUseUsb->isChecked();
    const bool useAuto = ui->cbUseAutoFind->isChecked();
    const bool useManual = ui->cbUseManualIp->isChecked();
    KIV_LOG_INFO("bUseUsb is {} bUseAutoIp is {} bUseManualIp is {}", useUsb, useAuto, useManual);

    // With no box checked, done stays true: the fields and lists are cleared and the window closes
    // without sending anything.
    bool done = true;
    if (useAuto)
        done = confirmAutoFind();
    else if (useUsb)
        done = confirmUsb();
    else if (useManual)
        done = confirmManualIp();
    if (!done)
        return;

    // After a choice has been sent, the fields and all three lists are emptied, so the next
    // opening starts with nothing found.
    KIV_LOG_INFO("clear all vec and show msg");
    ui->leIp->clear();
    ui->comAutoFindDevices->clear();
    ui->leUsb->clear();
    vecFindDevices.clear();
    vecManualDevices.clear();
    vecUsbDevices.clear();
    close();
    // sendAndSave disabled the button before sending; it is enabled again here so it works the
    // next time the window is shown.
    ui->btnOk->setEnabled(true);
}

// The combo box's current index is used directly as an index into vecFindDevices. For example,
// with three records, index -1 (empty box) or index 3 both warn and return false, and nothing is
// sent.
bool formPortChoose::confirmAutoFind()
{
    KIV_LOG_INFO("is choose auto ip");
    const int index = ui->comAutoFindDevices->currentIndex();
    if (index < 0 || index >= vecFindDevices.size()) {
        KIV_LOG_INFO(index < 0 ? "not find net device" : "not find dst net device");
        showWarnBox(portUiLanShow.strNotConnected + portUiLanShow.strCheckPower + portUiLanShow.strCheckNetwork);
        return false;
    }
    const QString record = vecFindDevices.at(index);
    KIV_LOG_INFO("choose net device is {}", record);
    // Auto find passes no key or value, so only the type is written and the manual address is
    // emptied; clearLast false keeps Device1 to Device3.
    sendAndSave(IS_USE_AUTO_FIND, record, ui->comAutoFindDevices->currentText(), QString(), QString(), false);
    return true;
}

// Both a found record and a non-empty field are needed. Only the first USB record is sent, and the
// field's text is its shown name.
bool formPortChoose::confirmUsb()
{
    KIV_LOG_INFO("is choose usb");
    if (vecUsbDevices.isEmpty() || ui->leUsb->text().isEmpty()) {
        KIV_LOG_INFO(vecUsbDevices.isEmpty() ? "not find usb ret" : "usb path is empty ret");
        showWarnBox(portUiLanShow.strNotConnected + portUiLanShow.strCheckPower + portUiLanShow.strCheckUsbCable);
        return false;
    }
    const QString record = vecUsbDevices.first();
    KIV_LOG_INFO("choose usb device is {}", record);
    sendAndSave(IS_USE_USB, record, ui->leUsb->text(), QString(), QString(), true);
    return true;
}

// The whole address test runs again without the success box. On success, bManualIpTest has
// appended the record, so first() has an element; on failure, the OK button is enabled again and
// the window stays open.
bool formPortChoose::confirmManualIp()
{
    if (!bManualIpTest(false)) {
        KIV_LOG_INFO("not need exit");
        ui->btnOk->setEnabled(true);
        return false;
    }
    const QString record = vecManualDevices.first();
    KIV_LOG_INFO("use maual ip is {}", record);
    // The record is both the shown text and the value stored under the ManualIpDevice key.
    sendAndSave(IS_USE_MANUAL_IP, record, record, QString::fromLatin1(kivcfg::ManualIpDevice.key), record, true);
    return true;
}

// The OK button is disabled before anything is sent, and strConnectType becomes field 0 of the
// record. The signal goes out before the save, so a failed save cannot undo the switch and only
// warns.
void formPortChoose::sendAndSave(const QString &useType, const QString &record, const QString &shown,
                                 const QString &key, const QString &value, bool clearLast)
{
    ui->btnOk->setEnabled(false);
    strConnectType = deviceInfoText::field(record, 0);
    // The main window switches devices inside this call; its answer is not needed.
    emit sigSendPortUiResult(useType, strConnectType, record, shown);
    if (saveDeviceConnectType(useType, key, value, clearLast))
        return;
    // The choice is already in use; without this the next start would
    // silently go back to the old connection.
    const QString path = wekCommon::getCfgFilePath();
    KIV_LOG_ERROR("connection choice {} not saved, no config file {}", useType, path);
    showWarnBox(QStringLiteral("not find config file ") + path);
}

// Returns false only when the configuration cannot be opened. The old type is read only for the
// log, and every key, including the passed key, is written inside the DeviceType group.
bool formPortChoose::saveDeviceConnectType(QString type, QString key, QString value, bool clearLast)
{
    KIV_LOG_INFO("saveDeviceConnectType");
    AppConfig config(wekCommon::getCfgFilePath());
    if (!config.iniConfInit(true, false))
        return false;
    config.beginGroup(QString::fromLatin1(kivcfg::DeviceType.group));
    const QString oldType = config.ReadConfig(QString::fromLatin1(kivcfg::DeviceType.key), QString());
    KIV_LOG_INFO("device old type is: {} new type is:{}", oldType, type);
    config.WriteConfig(QString::fromLatin1(kivcfg::DeviceType.key), type);
    // A manual address writes its own key and value; USB and auto find empty the manual address;
    // any other type leaves it untouched.
    if (type == IS_USE_MANUAL_IP) {
        KIV_LOG_INFO("manual ip write ip in cfg item {} value {}", key, value);
        config.WriteConfig(key, value);
    } else if (type == IS_USE_USB || type == IS_USE_AUTO_FIND) {
        config.WriteConfig(QString::fromLatin1(kivcfg::ManualIpDevice.key), QString());
    }
    // clearLast empties exactly the three keys Device1, Device2 and Device3.
    if (clearLast) {
        KIV_LOG_INFO("need clear last device");
        for (const kivConfigKey &entry : {kivcfg::Device1, kivcfg::Device2, kivcfg::Device3})
            config.WriteConfig(QString::fromLatin1(entry.key), QString());
    }
    config.endGroup();
    return true;
}
