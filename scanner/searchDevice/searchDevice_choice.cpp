// searchDevice: the end of the broadcast search, the device list window and
// the choice made in it, and the record of the chosen network device.
#include "searchDevice.h"

#include "common/kivCommonDef.h"
#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/poolWait.h"
#include "common/programClosing.h"
#include "common/wekcommon.h"
#include "deviceDiscovery.h"
#include "deviceInfoText.h"
#include "listDevice.h"
#include "protocol/appconfig.h"
#include "rememberedDevices.h"

#include <QGuiApplication>
#include <QScreen>

void searchDevice::TimerTimeOut()
{
    // Once per search: the discovery stops its timer and detaches the reply
    // reader, and a later call does nothing.
    discovery->endSearch();
}

// Runs the remembered-device check on the pool and waits for lastDevicesChecked, because that
// check appends to foundDevices, which the choice below reads. found counts USB, network and
// remembered records alike. In AUTOFIND mode 0 gives NothingFound, 1 is chosen without a window
// and 2 or more open the list. In any other mode a non-empty list opens the window, and an empty
// one asks whether to add a device by hand.
void searchDevice::finishSearch()
{
    KIV_LOG_INFO("time out not find net device then check last device");
    if (!programClosing::underway())
        poolWait::run(lastDevicesChecked, [this] { checkLastDevices(); });
    KIV_LOG_INFO("time out close find ui");
    closeSearchPopup();
    // The program ends: nothing is chosen, no window opens.
    if (programClosing::underway())
        return;

    const int found = foundDevices.size();
    KIV_LOG_INFO("total find {} device", found);
    KIV_LOG_INFO("total find {} net device find type is ", netDevices.size());

    // Upper-cased first, so the configured type matches whatever case it was written in.
    if (strDeviceType.toUpper() == IS_USE_AUTO_FIND) {
        if (found == 0) {
            KIV_LOG_INFO("not find net device");
            setSearchState(NothingFound);
        } else if (found == 1) {
            KIV_LOG_INFO("only find one device and net device is {}", netDevices.size());
            chosenDeviceInfo = foundDevices.first();
            wekCommon::setDeviceInfo(chosenDeviceInfo);
            setSearchState(Chosen);
        } else {
            KIV_LOG_INFO("find {} net device", netDevices.size());
            showChooseDeviceUI();
        }
        return;
    }
    if (found >= 1) {
        showChooseDeviceUI();
        return;
    }
    KIV_LOG_INFO("not find device then show ui manaul add");
    // Accepting opens the list window even though it is empty, so a device can be added there by
    // hand.
    if (askManualAdd()) {
        showChooseDeviceUI();
    } else {
        KIV_LOG_INFO("cacel manual add device");
        setSearchState(Cancelled);
    }
}

// The previous window is released first, so only one list window ever reports to the search.
// Closing or destroying the window both end in cacelSerachDevice. When getDevicesToShow fails the
// state becomes ListFailed and the window is never shown.
void searchDevice::showChooseDeviceUI()
{
    KIV_LOG_INFO("show choose device");
    releaseDeviceList();
    deviceListWindow = new listDevice(nullptr);
    connect(deviceListWindow, &QObject::destroyed, this, &searchDevice::cacelSerachDevice);
    connect(deviceListWindow, &listDevice::closeUi, this, &searchDevice::cacelSerachDevice);
    connect(deviceListWindow, &listDevice::sendSelectDevice, this, &searchDevice::getSelectDevice);
    connect(deviceListWindow, &listDevice::sendShowDevices, this, &searchDevice::getShowDeivecs);

    if (!deviceListWindow->getDevicesToShow(foundDevices, mapSuportUsbs)) {
        KIV_LOG_INFO("getDevicesToShow fail");
        setSearchState(ListFailed);
        return;
    }
    deviceListWindow->move(QGuiApplication::primaryScreen()->geometry().center()
                           - deviceListWindow->rect().center());
    deviceListWindow->show();
    deviceListWindow->raise();
}

// Disconnecting before the delete keeps the window's destroyed signal from reaching
// cacelSerachDevice. A window still inside its own wait is freed with deleteLater, so it is not
// deleted while that wait is on the stack.
void searchDevice::releaseDeviceList()
{
    if (!deviceListWindow)
        return;
    // The search no longer listens to it, whatever becomes of it.
    disconnect(deviceListWindow, nullptr, this, nullptr);
    if (deviceListWindow->isWaiting())
        deviceListWindow->deleteLater(); // freed once its wait has unwound
    else
        delete deviceListWindow;
}

// For a network record, field 1 is the name and field 2 the address; the name's suffix becomes
// WakeUp/Mac. Chosen is set before the device info is stored. A USB kind as the first word of
// strName stores "<kind>;<second word>;" instead of the whole record.
void searchDevice::getSelectDevice(QString str, QString strName)
{
    chosenDeviceInfo = str;
    KIV_LOG_INFO("select device info is {}", chosenDeviceInfo);
    const QStringList parts = deviceInfoText::fields(chosenDeviceInfo);
    if (parts.value(0) == NET_CONNECT) {
        const QString name = parts.value(1);
        strWakeUpIp = parts.value(2);
        const QString model = deviceInfoText::modelOfName(name);
        strWakeUpMac = deviceInfoText::suffixOfName(name);
        // Read back, a model holding the entry's separator would name another address.
        if (deviceInfoText::isUsableName(model))
            writeCfgFile(QStringLiteral("Devices"), QString(), deviceInfoText::rememberedEntry(model, strWakeUpIp));
        else
            KIV_LOG_WARN("device model {} not remembered", model);
        if (deviceInfoText::isManualModel(model)) {
            KIV_LOG_INFO("is manual add device");
            wekCommon::setDeviceIsManual(true);
        }
    }
    setSearchState(Chosen);

    const QStringList words = strName.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    const QString kind = words.value(0);
    if (kind == WIN_USB_CONNECT || kind == WIN_USB_HANDLE_CONNECT || kind == LINUX_USB_CONNECT
        || kind == LINUX_USB_CONNECT_BY_LIBUSB)
        wekCommon::setDeviceInfo(kind + QLatin1Char(';') + words.value(1) + QLatin1Char(';'));
    else
        wekCommon::setDeviceInfo(chosenDeviceInfo);
}

void searchDevice::getShowDeivecs(QVector<QString> strVec)
{
    // The whole list is replaced, so any later choice works from the window's records, including
    // devices added by hand.
    foundDevices = strVec;
}

// WakeUp/Mac and WakeUp/Ip are written even when the entry is already remembered. A new entry
// fills device1 if it is empty, else device2 if that is empty, else it shifts the others down.
// Example: A, B, C plus D gives D, A, B, and C is dropped.
void searchDevice::writeCfgFile(QString group, QString item, QString value)
{
    KIV_LOG_INFO("write last select device to CfgFile");
    AppConfig config(wekCommon::getCfgFilePath());
    if (!config.iniConfInit(true, false))
        return;
    kivcfg::write(config, kivcfg::WakeUpMac, strWakeUpMac);
    kivcfg::write(config, kivcfg::WakeUpIp, strWakeUpIp);
    KIV_LOG_INFO("set type key {} item {} value {}", group, item, value);

    const kivConfigKey history[] = {kivcfg::Device1, kivcfg::Device2, kivcfg::Device3};
    QString remembered[3];
    for (int i = 0; i < 3; ++i)
        remembered[i] = kivcfg::read(config, history[i]);
    // Each entry whole: "M1&10.0.0.1" is not "M1&10.0.0.12".
    for (const QString &entry : remembered) {
        if (entry == value) {
            KIV_LOG_INFO("is already in last device not need write cfg");
            return;
        }
    }
    if (remembered[0].isEmpty()) {
        kivcfg::write(config, kivcfg::Device1, value);
    } else if (remembered[1].isEmpty()) {
        kivcfg::write(config, kivcfg::Device2, value);
    } else {
        kivcfg::write(config, kivcfg::Device1, value);
        kivcfg::write(config, kivcfg::Device2, remembered[0]);
        kivcfg::write(config, kivcfg::Device3, remembered[1]);
    }
    // The call from getSelectDevice passes an empty item, so nothing extra is written there.
    if (!item.isEmpty()) {
        config.beginGroup(group);
        config.WriteConfig(item, value);
        config.endGroup();
    }
}
