// KivScanner start-up: single instance, configuration, logging, device search,
// main window, exit code.
#include "common/appLogger.h"
#include "common/kivLog.h"
#include "common/programClosing.h"
#include "common/signalClose.h"
#include "common/unfinishedThreads.h"
#include "common/wekcommon.h"
#include "common/tempScanFolder.h"
#include "mainwindow/mainwindow.h"
#include "protocol/appconfig.h"
#include "searchDevice/searchDevice.h"
#include "singleapplication.h"
#include "startupSettings.h"
#include "testSeam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHostInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>

namespace {

const QString strLogDir = QStringLiteral("kivScanner.log");
const QString strLogDirRussian = QStringLiteral("norvaScanner.log");

// Exit codes besides the event loop's own result.
constexpr int kExitOtherInstance = 0;
constexpr int kExitNoConfigOrCancelled = 1;
constexpr int kExitInitFailed = 3;
// Closed (by a signal) before the window was up.
constexpr int kExitClosed = 0;

// Results of the start-up device search.
constexpr int kSearchChosen = 0;
constexpr int kSearchFailedWithUi = 1;
constexpr int kSearchNothingFound = 2;
constexpr int kSearchFindFail = 3;

#ifndef KIV_DEFAULT_CJK_FONT
#define KIV_DEFAULT_CJK_FONT ""
#endif

// CJK fonts of the distribution's packages, in order of preference; the first
// found at build time comes first.
const char *const kFontCandidates[] = {
    KIV_DEFAULT_CJK_FONT,
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};

void loadApplicationFont()
{
    for (const char *candidate : kFontCandidates) {
        const QString path = QString::fromLocal8Bit(candidate);
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty())
            continue;
        QApplication::setFont(QFont(families.first()));
        return;
    }
    // No CJK font found: the toolkit's default font stays.
}

// Step 3: the running instance is ended only on Yes; this start ends either way.
int handleOtherInstance(SingleApplication &app, const QString &localeName)
{
    const QString question = localeName == QLatin1String("zh_CN")
                                 ? QStringLiteral("扫描客户端正在运行、是否关闭?")
                                 : QStringLiteral("scan client is already run do kill?");
    const auto answer = QMessageBox::information(nullptr, QStringLiteral("warn"), question,
                                                 QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        app.KillProcess(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    return kExitOtherInstance;
}

// The toolkit ends the event loop after the last window closed by posting a
// quit event, and every event loop entered afterwards discards posted quit
// events. A window closed while start-up work waits in a nested loop (the
// device's first replies, the settings panel's refresh) would leave the
// process running without a window. Quitting at once ends every loop, those
// running and those still to come.
void quitWhenLastWindowCloses(SingleApplication &app)
{
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
}

void setLogLocation(const startupSettings &settings)
{
    // The temporary folder is used only when it is this user's own.
    if (settings.logUseSysTempPath() && tempScanFolderIsPrivate(QStringLiteral("logs"))) {
        const QString path = tempScanFolder() + QStringLiteral("/logs/") + strLogDirRussian;
        wekCommon::setLogPath(path, strLogDirRussian);
    } else {
        const QString path =
            QCoreApplication::applicationDirPath() + QStringLiteral("/logs/") + strLogDir;
        wekCommon::setLogPath(path, strLogDir);
    }
}

void writeStartRecords(const QString &localeName)
{
    KIV_LOG_INFO("\n\n");
    KIV_LOG_INFO("scanner version {}", strVersion);
    KIV_LOG_INFO("log name is {}", wekCommon::getLogName());
    KIV_LOG_INFO("log path is {}", wekCommon::getLogPath());
    KIV_LOG_INFO("locale is {}", localeName);
    KIV_LOG_INFO("user name:  {}", QFileInfo(QDir::homePath()).fileName());
    KIV_LOG_INFO("pc name: {}", QHostInfo::localHostName());
}

// The main window from its start to the end of its event loop; it is gone
// when this returns.
int runMainWindow(const QString &deviceInfo, QPointer<MainWindow> &slot)
{
    if (signalClose::received() != 0)
        return kExitClosed;
    KIV_LOG_INFO("dstDeviceInfo: {}", deviceInfo);
    MainWindow window;
    slot = &window;
    if (!window.init(deviceInfo))
        return signalClose::received() != 0 ? kExitClosed : kExitInitFailed;
    if (signalClose::received() != 0) {
        window.closeWithoutRefusal();
        return kExitClosed;
    }
    window.show();
    testSeam::armMainWindowClose(&window);
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const QString localeName = QLocale::system().name();

    SingleApplication app(argc, argv);
    testSeam::install(&app);
    if (app.isRunning())
        return handleOtherInstance(app, localeName);
    quitWhenLastWindowCloses(app);
    // SIGTERM, SIGINT and SIGHUP close the program as its window does; before
    // the window exists they end the start-up.
    QPointer<MainWindow> mainWindow;
    signalClose::install(&app, [&mainWindow](int) {
        // The waits of the start-up leave, and the work they wait for stops.
        programClosing::begin();
        if (mainWindow)
            mainWindow->closeWithoutRefusal();
        // Every loop ends, a message box's too.
        QCoreApplication::quit();
    });

    loadApplicationFont();

    const QString iniPath = QCoreApplication::applicationDirPath() + QLatin1Char('/') + kivScanConfig;
    KIV_LOG_CONSOLE("ini path is {}", iniPath);
    AppConfig config(iniPath);
    if (!config.iniConfInit(true, false)) {
        QMessageBox::information(nullptr, QStringLiteral("warn"),
                                 QStringLiteral("not find config file ") + iniPath, QMessageBox::Ok);
        return signalClose::received() != 0 ? kExitClosed : kExitNoConfigOrCancelled;
    }

    startupSettings settings;
    settings.read(config);
    settings.apply();
    setLogLocation(settings);

    if (settings.logsOn())
        wekCommon::setLogs(true);
    appLogger::init(settings.logsOn(), wekCommon::getLogPath());
    // Every logger is dropped once, when main returns, after the windows.
    const appLogger::dropAtExit dropLoggers;
    writeStartRecords(localeName);
    testSeam::applyDevicePort();

    QString deviceInfo;
    auto *search = new searchDevice(nullptr);
    const int found = search->startSeacrh(deviceInfo);
    delete search;

    // Closed during the search: whatever it found, nothing more opens.
    if (signalClose::received() != 0) {
        KIV_LOG_INFO("closed during the device search");
        return kExitClosed;
    }
    if (found != kSearchChosen)
        KIV_LOG_INFO("searchDevice satrtSeacrh fail ");
    if (found == kSearchFailedWithUi) {
        KIV_LOG_INFO("return fail with ui ");
        return app.exec();
    }
    if (found == kSearchNothingFound)
        KIV_LOG_INFO("return but show main ui");
    else if (found == kSearchFindFail)
        KIV_LOG_INFO("find fail but show main ui ");
    else if (found != kSearchChosen) {
        KIV_LOG_INFO("return fail with no ui ");
        return kExitNoConfigOrCancelled;
    }

    const int status = runMainWindow(deviceInfo, mainWindow);
    if (unfinishedThreads::anyRunning()) {
        app.stopListening();
        unfinishedThreads::endProcess(status);
    }
    return status;
}
