#ifndef SEARCHDEVICE_H
#define SEARCHDEVICE_H

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>

class deviceDiscovery;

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
// connection choice.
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

public slots:
    // Reads the discovery replies (attached to the discovery socket).
    void getScannerData();
    void cacelSerachDevice();

private:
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
    void showConfigLoadFailed();

    enum SearchState { Searching = 0, Chosen = 1, ListFailed = 2, Cancelled = 3, NothingFound = 5 };

    int searchState = Searching;
    QString chosenDeviceInfo;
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
