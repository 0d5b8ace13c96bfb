#ifndef LISTDEVICE_H
#define LISTDEVICE_H

// The device list window of the start-up search: one row per device found.
// The user chooses a row, adds a network device by its IPv4 address, searches
// again, clears the shown rows or the remembered devices, or quits. The
// outcome goes out by signals: sendSelectDevice (a choice; the window then
// hides), closeUi (quit, also a close request), sendShowDevices (the records
// after an address was added).

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <atomic>

template <typename T>
class QFuture;
class QCloseEvent;
class QModelIndex;
class QMouseEvent;
class QPaintEvent;
class QStandardItemModel;
class IPAddress;
class deviceDiscovery;
class framelessWindow;

namespace Ui {
class listDevice;
}

// The window's message texts in the UI language.
struct stListUiLanguageShow
{
    QString strManualAddTip;
    QString strDeviceTooMuch;
    QString strIpIllegal;
    QString strNetNotWork;
    QString strDeviceExists;
};

class listDevice : public QWidget
{
    Q_OBJECT
public:
    // At most this many records take a typed address (the 31st still does).
    static constexpr int kMaxRecordsBeforeAdd = 30;

    explicit listDevice(QWidget *parent = nullptr);
    ~listDevice() override;

    // One row per record (row i shows record i); exact repeats are removed
    // from records first. False when a record lacks what its kind needs.
    bool getDevicesToShow(QVector<QString> &records, QMap<QString, QString> map);
    void clearDevicesShow();

    // Size factor of a logical DPI, by the DPI bands of the window.
    static double dpiFactor(double dpi);
    void refreshDPI();
    void initLanguageShow();

    // True while the window waits in a nested loop for a pool task (the
    // end of a repeated search, a ping): it must not be deleted then.
    bool isWaiting() const { return waitDepth > 0; }

    // --- repeated search ---
    bool initFindDevice();
    // Devices behind another system's USB driver: none on Linux.
    void findWinUsb();
    void findLinuxUsbByLibusb();
    void checkLastDevices();
    // Kept for completeness; waits for nothing.
    void waitForFindLocalDevice(const QFuture<void> &future);

signals:
    void sendSelectDevice(QString strDeviceItem, QString strDeviceName);
    void sendShowDevices(QVector<QString> strDevices);
    void closeUi();

public slots:
    // The reply reader and the end step of the repeated search.
    void getScannerData();
    void TimerTimeOut();

private slots:
    void on_tableView_clicked(const QModelIndex &index);
    void on_btnChoose_clicked();
    void on_btnNewIp_clicked();
    void on_btnClearDevice_clicked();
    void on_btnClearLastDevice_clicked();
    void on_btnQuit_clicked();
    void on_btnFindDevice_clicked();
    void onMinimizeClicked();
    void onMaximizeClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // A close request is a quit.
    void closeEvent(QCloseEvent *event) override;

private:
    void applySkin();
    void placeAddressEntry();
    void setUpTable();
    void finishRepeatedSearch();
    // Commands are ignored while the window waits for a ping.
    bool commandsBlocked() const;
    void showAddBox(const QString &text);

    Ui::listDevice *ui;
    framelessWindow *frame;
    bool isTableClicked = false;
    QString strChooseDeviceShow;
    QStandardItemModel *modelShowDevices = nullptr;
    QVector<QString> vecShowDevices;

    // Repeated search.
    deviceDiscovery *discovery;
    QVector<QString> vecFindDevices;
    QStringList listQueryRequest;
    QString strKnownNames;
    QString strQueryRequest;
    QString strVids;
    QString strPids;
    QMap<QString, QString> mapSuportUsbs;

    stListUiLanguageShow listUiLanShow;
    QString strShowAllDevice;
    QStringList listUsbClientOpts;
    int uiSkinType = 0;
    // Guarded: the entry goes with the application object, which may come
    // before this window.
    QPointer<IPAddress> ipAddressEdit;
    std::atomic<bool> lastDevicesChecked{false};

    int waitDepth = 0;
    bool pinging = false;
    int closeRequests = 0;
    bool quitByButton = false;

    friend class listDeviceTestAccess;
};

#endif // LISTDEVICE_H
