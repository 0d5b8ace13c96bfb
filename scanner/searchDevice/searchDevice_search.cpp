// searchDevice: construction, the search's course by connection choice, and
// its message boxes.
#include "searchDevice.h"

#include "common/kivCommonDef.h"
#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/poolWait.h"
#include "common/programClosing.h"
#include "common/wekcommon.h"
#include "deviceDiscovery.h"
#include "deviceInfoText.h"
#include "dialogMessagebox.h"
#include "dialogSearchDevice.h"
#include "listDevice.h"
#include "usbProbe.h"
#include "testSeam.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUdpSocket>

namespace {
// One look of the wait loop at most this long after the last.
constexpr int kStateLookMs = 2000;

// Connected to the popup's destroyed signal without a receiver object, so the log line is written
// whenever the popup is destroyed.
void logSearchPopupDestroyed()
{
    KIV_LOG_INFO("search ui destroyed....");
}
} // namespace

// The discovery is a QObject child of this object and writes into foundDevices and netDevices. The
// show-all lambda reads strShowAllDevice on each call, so a value read from the configuration
// later still takes effect. When discovery reaches its end step it calls finishSearch.
searchDevice::searchDevice(QObject *parent)
    : QObject(parent), discovery(new deviceDiscovery(discoveryOwner::StartupSearch, this))
{
    discovery->setLists(&foundDevices, &netDevices);
    discovery->setShowAll([this] { return kivcfg::isOn(kivcfg::ShowAllDevice, strShowAllDevice); });
    discovery->setEndStep([this] { finishSearch(); });
}

// The discovery's socket and the parentless popup are deleted here. The discovery itself goes with
// the QObject children after this body runs. Deleting a null popup does nothing.
searchDevice::~searchDevice()
{
    delete discovery->socket();
    delete searchPopup;
}

// Runs the search with the program's own folder as the configuration folder.
int searchDevice::startSeacrh(QString &deviceInfo)
{
    return startSearchIn(QCoreApplication::applicationDirPath(), deviceInfo);
}

// Return codes: 1 when the configuration fails to load, otherwise the code of the chosen search
// path. Both USB probes run whatever the connection choice is. clientOptions must be set before
// findLinuxUsbByLibusb, which passes it on. foundDevices is filled before searchByUsb reads it.
int searchDevice::startSearchIn(const QString &appDir, QString &deviceInfo)
{
    initLanguageShow();
    if (!loadConfiguration(appDir)) {
        KIV_LOG_WARN("init fail");
        showFinalMessage(lanShows.strFind, lanShows.strFindCfgFile + QLatin1Char(' ') + kivScanConfig
                                               + QLatin1Char(' ') + lanShows.strFail);
        return 1;
    }
    if (testSeam::chosenDevice(deviceInfo))
        return 0;

    KIV_LOG_INFO("show dialogSearchDevice ui ...");
    showSearchPopup();
    clientOptions = usbProbe::clientOptions();
    findWinUsb();
    findLinuxUsbByLibusb();

    // Compared in upper case. Any other value, including an empty one, leads to the broadcast
    // search.
    const QString choice = strDeviceType.toUpper();
    if (choice == IS_USE_USB)
        return searchByUsb(deviceInfo);
    if (choice == IS_USE_MANUAL_IP)
        return searchByManualIp(deviceInfo);
    return searchByBroadcast(deviceInfo);
}

void searchDevice::showSearchPopup()
{
    // The popup has no parent and is freed in the destructor. It is moved so that its centre sits
    // on the primary screen's centre.
    searchPopup = new dialogSearchDevice(nullptr);
    connect(searchPopup, &QObject::destroyed, &logSearchPopupDestroyed);
    searchPopup->move(QGuiApplication::primaryScreen()->geometry().center() - searchPopup->rect().center());
    searchPopup->show();
    searchPopup->raise();
}

// Only closes the popup. The pointer stays set so the destructor can delete it.
void searchDevice::closeSearchPopup()
{
    if (searchPopup)
        searchPopup->close();
}

// Returns 2 after a warning when no USB record was found; otherwise returns 0 and the first record
// in foundDevices.
int searchDevice::searchByUsb(QString &deviceInfo)
{
    KIV_LOG_INFO("is use usb");
    closeSearchPopup();
    if (foundDevices.isEmpty()) {
        showWarnBox(lanShows.strNotConnected + lanShows.strCheckPower + lanShows.strCheckUsbCable);
        KIV_LOG_WARN("not find usb");
        return 2;
    }
    deviceInfo = foundDevices.first();
    KIV_LOG_WARN("find usb {}", deviceInfo);
    return 0;
}

// The record needs at least three fields, and field 2 is pinged. It is returned with 0 only when
// that ping succeeds; otherwise a warning is shown and 2 is returned.
int searchDevice::searchByManualIp(QString &deviceInfo)
{
    KIV_LOG_INFO("is use manual ip {}", strManualIpDevice);
    closeSearchPopup();
    // The address pinged is the address connected to: the stored text is
    // read as decimal once, here, for both.
    const QString record = deviceInfoText::withDecimalAddress(strManualIpDevice);
    const QStringList parts = deviceInfoText::fields(record);
    if (!record.isEmpty() && parts.size() >= 3 && poolWait::isPingOk(parts.at(2))) {
        deviceInfo = record;
        return 0;
    }
    showWarnBox(lanShows.strNotConnected + lanShows.strCheckPower + lanShows.strCheckNetwork);
    KIV_LOG_WARN("not find manual ip {}", strManualIpDevice);
    return 2;
}

// Result codes: Chosen gives 0, ListFailed 1, Cancelled -1, NothingFound 2. A program that is
// closing leaves the loop and returns -1. Any other state keeps waiting in steps of at most
// kStateLookMs, and setSearchState cuts a step short.
int searchDevice::searchByBroadcast(QString &deviceInfo)
{
    discovery->setProbeTexts(listQueryRequest);
    discovery->setKnownNames(strKnownNames);
    discovery->start();

    int result = 0;
    for (bool waiting = true; waiting;) {
        switch (searchState) {
        case Chosen:
            KIV_LOG_INFO("find device exit loop....");
            result = 0;
            waiting = false;
            break;
        case ListFailed:
            KIV_LOG_INFO("not find device then exit loop....");
            result = 1;
            waiting = false;
            break;
        case Cancelled:
            KIV_LOG_INFO("cacel find device then exit loop....");
            result = -1;
            waiting = false;
            break;
        case NothingFound:
            KIV_LOG_INFO("not find device then exit loop....");
            result = 2;
            waiting = false;
            break;
        default:
            // Once the program ends, no loop waits any more: the search leaves.
            if (programClosing::underway()) {
                waiting = false;
                break;
            }
            KIV_LOG_WARN("wait...........");
            // The nested event loop keeps discovery replies, timers and the list window running
            // while this waits.
            waitForStateChange(testSeam::searchWaitMs(kStateLookMs));
            break;
        }
    }

    KIV_LOG_INFO("check is find device {}", searchState);
    // Every nested wait has ended here: nothing of the list window is running.
    releaseDeviceList();
    if (programClosing::underway()) {
        KIV_LOG_INFO("program closing, search left");
        closeSearchPopup();
        return -1;
    }
    // ListFailed shows the final message with strVersion appended, and NothingFound shows a
    // warning. Chosen and Cancelled show nothing.
    if (searchState == ListFailed) {
        showFinalMessage(lanShows.strFind,
                         lanShows.strScannerNotFound + QStringLiteral("..\nkivscanner") + strVersion);
    } else if (searchState == NothingFound) {
        showWarnBox(lanShows.strNotConnected + lanShows.strCheckPower + lanShows.strCheckUsbCable
                    + lanShows.strCheckNetwork);
        KIV_LOG_WARN("not find device {}", searchState);
    }
    // Copied for every state that reaches this line, not only for Chosen.
    deviceInfo = chosenDeviceInfo;
    KIV_LOG_INFO("find finish then ret");
    return result;
}

// Quitting stateWait ends the running waitForStateChange at once, so the loop checks the new state
// without waiting out its step.
void searchDevice::setSearchState(int state)
{
    searchState = state;
    // The wait loop looks at once instead of at its next 2000 ms step.
    if (stateWait)
        stateWait->quit();
}

// stateWait points to this stack loop only while it runs and is cleared afterwards, so a later
// setSearchState never reaches a destroyed loop. The timer uses the loop as its context, so it is
// dropped if the loop goes first.
void searchDevice::waitForStateChange(int ms)
{
    if (programClosing::underway())
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    stateWait = &loop;
    loop.exec();
    stateWait = nullptr;
}

void searchDevice::SleepMs(int ms)
{
    wekCommon::kivSleepMs(ms);
}

// Makes searchByBroadcast leave its wait loop with -1.
void searchDevice::cacelSerachDevice()
{
    KIV_LOG_INFO("cacel select device....");
    setSearchState(Cancelled);
}

// A single accept button, labelled with the localized "yes", under the fixed title "warn".
void searchDevice::showWarnBox(const QString &text)
{
    // Nobody is left to answer it: the program ends.
    if (programClosing::underway())
        return;
    QMessageBox box(QMessageBox::Information, QStringLiteral("warn"), text);
    box.addButton(lanShows.strYes, QMessageBox::AcceptRole);
    box.exec();
}

// True only when Ok is pressed. Both buttons are relabelled with the localized yes and no. It
// returns false without asking once the program is closing.
bool searchDevice::askManualAdd()
{
    if (programClosing::underway())
        return false;
    QMessageBox box(QMessageBox::Warning, lanShows.strConfirm, lanShows.strManualAddAsk,
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setText(lanShows.strYes);
    box.button(QMessageBox::Cancel)->setText(lanShows.strNo);
    return box.exec() == QMessageBox::Ok;
}

void searchDevice::showFinalMessage(const QString &title, const QString &text)
{
    if (programClosing::underway())
        return;
    dialogMessagebox::showOnItsOwn(title, text, Qt::ApplicationModal);
}
