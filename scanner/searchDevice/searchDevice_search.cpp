// searchDevice: construction, the search's course and its message boxes.
#include "searchDevice.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "deviceDiscovery.h"

#include <QMessageBox>
#include <QPushButton>

searchDevice::searchDevice(QObject *parent)
    : QObject(parent), discovery(new deviceDiscovery(discoveryOwner::StartupSearch, this))
{
    discovery->setLists(&foundDevices, &netDevices);
    discovery->setShowAll([this] { return kivcfg::isOn(kivcfg::ShowAllDevice, strShowAllDevice); });
}

searchDevice::~searchDevice() = default;

int searchDevice::startSeacrh(QString &deviceInfo)
{
    if (!initDevices()) {
        KIV_LOG_WARN("init fail");
        showConfigLoadFailed();
        return 1;
    }

    const QString choice = strDeviceType.toUpper();
    if (choice == IS_USE_USB) {
        KIV_LOG_INFO("is use usb");
        showWarnBox(lanShows.strNotConnected + lanShows.strCheckPower + lanShows.strCheckUsbCable);
        KIV_LOG_WARN("not find usb");
        return 2;
    }
    if (choice == IS_USE_MANUAL_IP) {
        showWarnBox(lanShows.strNotConnected + lanShows.strCheckPower + lanShows.strCheckNetwork);
        KIV_LOG_WARN("not find manual ip {}", strManualIpDevice);
        return 2;
    }

    if (choice == IS_USE_AUTO_FIND) {
        KIV_LOG_INFO("not find net device");
        searchState = NothingFound;
    } else {
        KIV_LOG_INFO("not find device then show ui manaul add");
        if (askManualAdd()) {
            // Adding a device by hand needs the device list window, which this
            // stage does not have: go on without a device.
            searchState = NothingFound;
        } else {
            KIV_LOG_INFO("cacel manual add device");
            cacelSerachDevice();
        }
    }

    KIV_LOG_INFO("check is find device {}", searchState);
    int result = 2;
    if (searchState == Cancelled) {
        result = -1;
    } else if (searchState == NothingFound) {
        showWarnBox(lanShows.strNotConnected + lanShows.strCheckPower + lanShows.strCheckUsbCable
                    + lanShows.strCheckNetwork);
        KIV_LOG_WARN("not find device {}", searchState);
    }
    deviceInfo = chosenDeviceInfo;
    KIV_LOG_INFO("find finish then ret");
    return result;
}

void searchDevice::SleepMs(int ms)
{
    wekCommon::kivSleepMs(ms);
}

void searchDevice::cacelSerachDevice()
{
    KIV_LOG_INFO("cacel select device....");
    searchState = Cancelled;
}

void searchDevice::showWarnBox(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("warn"), text);
    box.addButton(lanShows.strYes, QMessageBox::AcceptRole);
    box.exec();
}

bool searchDevice::askManualAdd()
{
    QMessageBox box(QMessageBox::Warning, lanShows.strConfirm, lanShows.strManualAddAsk,
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setText(lanShows.strYes);
    box.button(QMessageBox::Cancel)->setText(lanShows.strNo);
    return box.exec() == QMessageBox::Ok;
}

void searchDevice::showConfigLoadFailed()
{
    // Left open after the search returns; it deletes itself once closed.
    auto *box = new QMessageBox(QMessageBox::Information, lanShows.strFind,
                                lanShows.strFindCfgFile + QLatin1Char(' ') + kivScanConfig
                                    + QLatin1Char(' ') + lanShows.strFail);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}
