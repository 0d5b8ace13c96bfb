/*
 * Builds the program's main window at its start size. At init it checks that the configuration
 * file and the scan-settings file open, reads the device type from the first file's Devices group,
 * and fetches a protocol client for the chosen device between the two checks. The protocol client
 * is told to stop its status query when the window closes or when the scan-settings file fails.
 * The destructor removes the log file when logs are not wanted.
 */
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"
#include "protocol/protocolclient.h"

#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QWidget>

namespace {
constexpr int kInitialWidth = 1024;
constexpr int kInitialHeight = 700;
} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("KivScanner %1").arg(strVersion));
    setCentralWidget(new QWidget(this));
    resize(kInitialWidth, kInitialHeight);
}

MainWindow::~MainWindow()
{
    KIV_LOG_INFO("del MainWindow");
    if (!wekCommon::isNeedLogs()) {
        const QString logPath = wekCommon::getLogPath();
        if (!logPath.isEmpty() && QFile::exists(logPath))
            QFile::remove(logPath);
    }
    KIV_LOG_INFO("exit MainWindow");
}

bool MainWindow::init(const QString &dstDeviceInfo)
{
    strDeviceInfo = dstDeviceInfo;
    // The main file is read before the protocol client is fetched, so a failure here leaves
    // pProtocol null.
    if (!initIniCfg(wekCommon::getCfgFilePath()))
        return false;
    KIV_LOG_INFO("protocol init");
    pProtocol = protocolClient::getInstance(strDeviceInfo);
    if (!initIniScanSetCfg(wekCommon::getScanSetParFilePath()))
        return false;
    if (dstDeviceInfo.isEmpty())
        KIV_LOG_INFO("device not connect show tips");
    KIV_LOG_INFO("main ui init finish");
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    KIV_LOG_INFO("do stop thread query status");
    if (pProtocol)
        pProtocol->exitWithStopThQuery();
    KIV_LOG_INFO("stop thread query status");
    event->accept();
}

bool MainWindow::initIniCfg(QString cfgPath)
{
    AppConfig config(cfgPath);
    if (!config.iniConfInit(true, false)) {
        showOpenFailed(this, cfgPath);
        return false;
    }
    config.beginGroup(QStringLiteral("Devices"));
    strPortChoice = config.ReadConfig(QStringLiteral("deviceType"), QString());
    config.endGroup();
    return true;
}

bool MainWindow::initIniScanSetCfg(QString path)
{
    AppConfig config(path);
    // On failure, the client fetched by init is told to stop and the pointer is dropped; the
    // window does not delete it. This message box has no parent.
    if (!config.iniConfInit(true, false)) {
        KIV_LOG_INFO("not find {}", path);
        if (pProtocol)
            pProtocol->exitWithStopThQuery();
        pProtocol = nullptr;
        showOpenFailed(nullptr, path);
        return false;
    }
    return true;
}

void MainWindow::showOpenFailed(QWidget *parent, const QString &path)
{
    QMessageBox::warning(parent, QStringLiteral("warn"),
                         QStringLiteral("open %1 fail").arg(path), QMessageBox::Ok);
}
