// listDevice: the repeated search started by the "find device" button.
#include "listDevice.h"
#include "ui_listDevice.h"

#include "common/kivLog.h"
#include "common/poolWait.h"
#include "common/programClosing.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"
#include "searchDevice/deviceDiscovery.h"
#include "searchDevice/discoverySettings.h"
#include "searchDevice/rememberedDevices.h"
#include "searchDevice/usbProbe.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QThread>

// Starts the search again: clears the shown rows and the manual device, reloads the settings,
// probes USB into vecFindDevices, then hands the probe texts and known names to the discovery
// object and starts it. It is ignored while a ping waits.
void listDevice::on_btnFindDevice_clicked()
{
    if (commandsBlocked())
        return;
    KIV_LOG_INFO("do find devices");
    clearDevicesShow();
    wekCommon::clearManualDevice();
    // A false result is only logged. The search still runs with the values this read left, or with
    // those of an earlier read when the file could not be opened.
    if (!initFindDevice())
        KIV_LOG_INFO("not find usb vid pid in ini file");
    KIV_LOG_INFO("check ini usb finish");
    // The button stays disabled until finishRepeatedSearch enables it again, so no second search
    // can be started from it over a running one.
    ui->btnFindDevice->setEnabled(false);
    findWinUsb();
    findLinuxUsbByLibusb();
    discovery->setProbeTexts(listQueryRequest);
    discovery->setKnownNames(strKnownNames);
    // Drops the previous search's socket (and its unread replies) and timer,
    // sends the probes, starts the 3000 ms timer and attaches the reader.
    discovery->start();
}

// Clears the names, ids, models and found records first, so a read that stops early leaves them
// empty. Returns false when the file cannot be read, when the query or the known names are empty,
// or when strVids is empty; an empty strPids still passes.
bool listDevice::initFindDevice()
{
    KIV_LOG_INFO("init..");
    strKnownNames.clear();
    strPids.clear();
    strVids.clear();
    vecFindDevices.clear();
    mapSuportUsbs.clear();

    const QString path = wekCommon::getCfgFilePath();
    KIV_LOG_INFO("ini ppath is {}", path);
    AppConfig config(path);
    if (!config.iniConfInit(true, false))
        return false;
    discoverySettings settings;
    settings.readBroadcast(config);
    strQueryRequest = settings.queryRequest;
    strKnownNames = settings.knownNames;
    strShowAllDevice = settings.showAllDevice;
    listQueryRequest = settings.probeTexts;
    if (strQueryRequest.isEmpty() || strKnownNames.isEmpty())
        return false;

    settings.readUsb(config);
    strVids = settings.vids;
    KIV_LOG_INFO("Vid is {}", strVids);
    strPids = settings.pids;
    mapSuportUsbs = settings.usbModels;
    if (strVids.isEmpty()) {
        KIV_LOG_INFO("not find vid pid");
        return false;
    }
    return true;
}

void listDevice::findWinUsb() {}

void listDevice::findLinuxUsbByLibusb()
{
    // Adds at most one record per call; an empty result adds nothing.
    const QString record = usbProbe::findLibusbDevice(strVids, strPids, listUsbClientOpts, usbProbe::kDeviceList);
    if (!record.isEmpty())
        vecFindDevices.append(record);
}

void listDevice::getScannerData()
{
    discovery->getScannerData();
}

void listDevice::TimerTimeOut()
{
    discovery->endSearch();
}

void listDevice::checkLastDevices()
{
    rememberedDevices::checkAll(rememberedDevices::kDeviceList, vecFindDevices, nullptr, lastDevicesChecked);
}

// Waits for the check of remembered devices, shows every record found, then enables the search
// button again.
void listDevice::finishRepeatedSearch()
{
    KIV_LOG_INFO("timeout find device {} then check last device", vecFindDevices.size());
    // The check task fills vecFindDevices: the window stays until it is done.
    ++waitDepth;
    poolWait::run(lastDevicesChecked, [this] { checkLastDevices(); });
    --waitDepth;
    // When the program is closing, this returns before touching the table, and the search button
    // stays disabled.
    if (programClosing::underway())
        return;
    KIV_LOG_WARN("find finish break");
    const int found = vecFindDevices.size();
    KIV_LOG_INFO("totoal find {} devices", found);
    // With no records, the table stays as empty as the button click left it.
    if (found >= 1)
        getDevicesToShow(vecFindDevices, mapSuportUsbs);
    else
        KIV_LOG_INFO("not find device");
    KIV_LOG_INFO("btn find set enable");
    ui->btnFindDevice->setEnabled(true);
}

namespace {
void logFindTaskFinished(const QFuture<void> &future)
{
    KIV_LOG_INFO("thread finish do scan");
    KIV_LOG_INFO("thread id {}", reinterpret_cast<quintptr>(QThread::currentThreadId()));
    KIV_LOG_INFO("current task ret is {}", future.resultCount());
}
} // namespace

// Returns at once. The watcher is a local, so it and its finished connection end with this call.
void listDevice::waitForFindLocalDevice(const QFuture<void> &future)
{
    QFutureWatcher<void> watcher;
    connect(&watcher, &QFutureWatcher<void>::finished, [future] { logFindTaskFinished(future); });
    watcher.setFuture(future);
    KIV_LOG_INFO("scan finish event loop exit......");
}
