#ifndef FORMPORTCHOOSE_H
#define FORMPORTCHOOSE_H

// The connection-choice window: while the main window runs, the user picks
// how the scanner is reached (local USB, a device of an automatic network
// search, or a typed IPv4 address), tests or refreshes that choice, and
// confirms it. The confirmed choice goes to the main window through
// sigSendPortUiResult and is written to the Devices group of the main
// configuration file. One window per process (getInstance), deleted when the
// application quits.

#include <QFuture>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <atomic>

class QButtonGroup;
class QMouseEvent;
class QPaintEvent;
class deviceDiscovery;
class framelessWindow;

namespace Ui {
class formPortChoose;
}

// The window's message texts in the UI language.
struct stFormPortUiLanguageShow
{
    QString strNotConnected;
    QString strCheckPower;
    QString strCheckUsbCable;
    QString strIpIllegal;
    QString strCheckNetwork;
    QString strNetWork;
    QString strFindDeviceWait;
};

class formPortChoose : public QWidget
{
    Q_OBJECT
public:
    // The process's window, made hidden on the first call (UI thread only).
    static formPortChoose *getInstance();

    // The singleton is made without parent; a window of its own serves tests.
    explicit formPortChoose(QWidget *parent = nullptr);
    ~formPortChoose() override;

    // Busy mode: the nine choice and command widgets disabled and a wait
    // text shown; confirmation, cancel and quit do nothing meanwhile.
    void disableUi();
    void enableUi();

    // Tests the typed address (checks, then a ping on the pool while the
    // window keeps painting); on success the manual record is kept.
    // showSuccessBox: tell the user when the address answered.
    bool bManualIpTest(bool showSuccessBox);
    // The ping task run on the global thread pool.
    bool threadPingTest(QString address);
    // Writes the chosen connection kind into the main configuration file;
    // false when the file cannot be opened (nothing is written then).
    bool saveDeviceConnectType(QString type, QString key, QString value, bool clearLast);
    void initLanguageShow();

    // USB probes: the other system's driver (nothing to find here) and
    // libusb, which appends its record to both record lists.
    void findWinUsb();
    void findLinuxUsbByLibusb();

    // The automatic search's end step (timer or reply reader) and reply reader.
    void TimerTimeOut();
    void getScannerData();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

signals:
    // The confirmed choice: the choice word, the record's connection kind,
    // the record and the text shown for it. Delivered directly on the UI
    // thread; the answer is not used.
    bool sigSendPortUiResult(QString strUseType, QString strType, QString strOriInfo, QString strShowInfo);

public slots:
    // Checks the choice a word names ("AUTOFIND", "MANUALIP", "USB", any
    // letter case); any other word changes nothing.
    void slotSetUiShow(QString str);

private slots:
    void on_btnOk_clicked();
    void on_btnCacel_clicked();
    void on_cbUseUsb_clicked();
    void on_cbUseManualIp_clicked();
    void on_btnUsbUpdate_clicked();
    void on_btnAutoFindUpdate_clicked();
    void on_btnManualIp_clicked();
    void on_cbUseAutoFind_clicked();
    void onMinimizeClicked();
    void onMaximizeClicked();
    void on_btnQuit_clicked();

private:
    enum class Choice
    {
        Usb,
        AutoFind,
        ManualIp,
    };
    // Checks the choice's box and enables its value widget and button only.
    void applyChoice(Choice choice);
    // The nine widgets of busy mode.
    QVector<QWidget *> busyWidgets() const;
    void showWarnBox(const QString &text);
    // The confirmation branches; false when the window must stay open.
    bool confirmAutoFind();
    bool confirmUsb();
    bool confirmManualIp();
    // Sends the confirmed record and saves its kind (key = value for a typed
    // address); a failed save is told to the user and logged.
    void sendAndSave(const QString &useType, const QString &record, const QString &shown, const QString &key,
                     const QString &value, bool clearLast);
    // Starts threadPingTest on the pool.
    void startPing(const QString &address);
    // Waits for the ping task in 300 ms event-loop steps.
    void waitForPing();

    Ui::formPortChoose *ui;
    QButtonGroup *choiceGroup = nullptr;
    framelessWindow *frame = nullptr;

    QVector<QString> vecUsbDevices;
    QVector<QString> vecFindDevices;
    QVector<QString> vecManualDevices;
    QMap<QString, QString> mapSuportUsbs;
    QStringList listUsbClientOpts;
    QString strConnectType;
    stFormPortUiLanguageShow portUiLanShow;
    bool isBusy = false;
    std::atomic<bool> isPingFinished{true};
    QFuture<bool> futurePing;

    // automatic search
    QStringList listQueryRequest;
    deviceDiscovery *discovery = nullptr;

    friend class formPortChooseTestAccess;
};

#endif // FORMPORTCHOOSE_H
