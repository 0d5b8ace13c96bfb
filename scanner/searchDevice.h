#ifndef SEARCHDEVICE_H
#define SEARCHDEVICE_H

#include <QObject>
#include <QString>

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
// This is the search's first stage: it loads its configuration, follows the
// configured connection choice and tells the user that nothing was found;
// discovery on the network and on USB, remembered devices and the device list
// window come with the device-discovery work.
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

    bool initDevices();
    void initLanguageShow();

public slots:
    void cacelSerachDevice();

private:
    // Modal "warn" box with one button.
    void showWarnBox(const QString &text);
    // The question asked when nothing was found; true when the user accepts.
    bool askManualAdd();
    void showConfigLoadFailed();

    enum SearchState { Searching = 0, Chosen = 1, ListFailed = 2, Cancelled = 3, NothingFound = 5 };

    int searchState = Searching;
    QString chosenDeviceInfo;
    QString strDeviceType;
    QString strManualIpDevice;
    QString languageTag;
    stLanShowsComm lanShows;
};

#endif // SEARCHDEVICE_H
