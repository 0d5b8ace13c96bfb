#ifndef SEARCHDEVICE_H
#define SEARCHDEVICE_H

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>

class QEventLoop;
class QTimer;
class QUdpSocket;
class deviceDiscovery;
class dialogSearchDevice;
class listDevice;

// Texts of the start-up search in the current language.
struct stLanShowsComm
{
    QString strFind;
    QString strFindCfgFile;
    QString strFail;
    QString strScannerNotFound;
    QString strConfirm;
    QString strManualAddAsk;
    QString strYes;
    QString strNo;
    QString strNotConnected;
    QString strCheckPower;
    QString strCheckUsbCable;
    QString strIpIllegal;
    QString strCheckNetwork;
};

// The start-up device search: decides which device the program talks to
// before the main window exists, and hands its device-info text back.
//
// It loads the main configuration file (and settles which copies of the
// configuration files the program uses), runs the device finders (network
// discovery, remembered devices, USB probe) and follows the configured
// connection choice: USB, a stored manual address, or a network search that
// chooses by itself ("AUTOFIND") or lets the user choose in the device list
// window. Everything runs on the UI thread in nested event-loop waits.
class searchDevice : public QObject
{
    Q_OBJECT
public:
    explicit searchDevice(QObject *parent = nullptr);
    ~searchDevice() override;

    // 0 a device was chosen (deviceInfo holds it); 1 the configuration could
    // not be loaded (a message window stays open); 2 nothing was found; -1 the
    // user cancelled.
    int startSeacrh(QString &deviceInfo);

    // Stores a chosen network device: WakeUp/Mac and WakeUp/Ip, and the
    // remembered entry value in device1..3 unless one of them equals it.
    void writeCfgFile(QString group, QString item, QString value);

    // --- configuration load ---
    // Chooses the configuration files in use (application folder or private
    // temporary copies), applies a copy's language block and reads the search
    // settings and the device lists; false abandons the search.
    bool initDevices();
    // Whether the copy at oldPath is older than the file at newPath.
    bool checkCfgFileNeedCover(QString newPath, QString oldPath);
    void initLanguageShow();

    // --- device finders ---
    // USB through libusb: appends the record of the configured device found.
    void findLinuxUsbByLibusb();
    // USB printer-class nodes lp0 and lp1 (not used by the search).
    void findLinuxUsb();
    // The other operating system's USB driver: nothing to find here.
    void findWinUsb();
    void findWinUsbComn();
    void findWinUsbHandleDeviceByGuid();
    bool regWinUsb(QStringList paths);
    // Remembered devices: runs on the global thread pool, sets
    // lastDevicesChecked when it ends.
    void checkLastDevices();
    void checkLastDeivecsIsNeedAdd(QString entry);

    // Waits in a local event loop; events keep being handled.
    void SleepMs(int ms);

    // Kept for completeness; nothing calls them.
    bool isPingOk(QString address);
    QList<QString> getLocalIps(QList<QString> addresses);
    bool isNetWorkOnline();
    void getScanDevices();

public slots:
    // Reads the discovery replies (attached to the discovery socket).
    void getScannerData();
    // Creates, fills and shows the device list window.
    void showChooseDeviceUI();
    void cacelSerachDevice();
    // The choice made in the device list window: record and display text.
    void getSelectDevice(QString str, QString strName);
    // Ends the broadcast search (once per search).
    void TimerTimeOut();
    // The device list window's records after a device was added by hand.
    void getShowDeivecs(QVector<QString> strVec);

private:
    // The whole search with the application folder given.
    int startSearchIn(const QString &appDir, QString &deviceInfo);
    int searchByUsb(QString &deviceInfo);
    int searchByManualIp(QString &deviceInfo);
    int searchByBroadcast(QString &deviceInfo);
    void showSearchPopup();
    void closeSearchPopup();
    // The end-of-search step of the broadcast search.
    void finishSearch();
    void setSearchState(int state);
    // Waits up to ms for the search state to change.
    void waitForStateChange(int ms);
    // The device list window is no longer needed.
    void releaseDeviceList();

    // The load with the application folder given.
    bool loadConfiguration(const QString &appDir);
    // Makes or refreshes the temporary copies (version rule, missing file).
    void refreshTemporaryCopies(const QString &mainFile, const QString &scanSetFile);
    // Applies the language block of the main-file copy; false when the copy
    // cannot be opened (the user has been told).
    bool applyCopyLanguage();
    // Reads the search settings and device lists of the main file in use.
    bool readSearchSettings(const QString &path);

    // Modal "warn" box with one button.
    void showWarnBox(const QString &text);
    // The question asked when nothing was found; true when the user accepts.
    bool askManualAdd();
    // Message window left open as the program's only window: dismissing it
    // closes it for real, so the program ends.
    void showFinalMessage(const QString &title, const QString &text);

    enum SearchState { Searching = 0, Chosen = 1, ListFailed = 2, Cancelled = 3, NothingFound = 5 };

    int searchState = Searching;
    QEventLoop *stateWait = nullptr;
    QString chosenDeviceInfo;
    QPointer<dialogSearchDevice> searchPopup;
    QPointer<listDevice> deviceListWindow;
    QString languageTag;
    stLanShowsComm lanShows;

    // Configuration files.
    QString strCfgUse;
    QString tempScanPath; // "<temp>/scan/"
    QString mainCopyPath;
    QString scanSetCopyPath;

    // Search settings of the main configuration file.
    QString strQueryRequest;
    QStringList listQueryRequest;
    QString strKnownNames;
    QString strShowAllDevice;
    QString strWakeUpMac;
    QString strWakeUpIp;
    QString strDeviceType;
    QString strManualIpDevice;
    QString strVids;
    QString strPids;
    QMap<QString, QString> mapSuportUsbs;

    // What the finders found, in the order found: USB, network, remembered.
    QVector<QString> foundDevices;
    QVector<QString> netDevices;
    std::atomic<bool> lastDevicesChecked{false};
    QStringList clientOptions;
    deviceDiscovery *discovery = nullptr;

    friend class searchDeviceTestAccess;
};

#endif // SEARCHDEVICE_H
