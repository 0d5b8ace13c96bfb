#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <QString>

class QCloseEvent;
class protocolClient;

// The program's main window.
//
// This is the window's first stage: it is built, checks at start-up that the
// main configuration and the scan-settings files can be read, and shows an
// empty work area; the scan controls, the device state and the side windows
// come with the main-window work.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Wires the window for the device chosen at start-up (empty when none).
    // False when the configuration or the scan-settings file cannot be read.
    bool init(const QString &dstDeviceInfo);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool initIniCfg(QString cfgPath);
    bool initIniScanSetCfg(QString path);
    void showOpenFailed(QWidget *parent, const QString &path);

    QString strDeviceInfo;
    QString strPortChoice;
    protocolClient *pProtocol = nullptr;
};

#endif // MAINWINDOW_H
