// Construction of the main window, its skins and its fit to the screen.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/kivResources.h"
#include "common/wekcommon.h"
#include "framelessWindow.h"
#include "mainwindow/mainwindowDpi.h"
#include "mainwindow/mainwindowSkin.h"
#include "ui_mainwindow.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace {
// Compared with wekCommon::getSystemType; that class goes to the frameless helpers below like any
// other class.
constexpr int kSystemAstraKernel6 = 7;
} // namespace

// Static members shared by every MainWindow, both starting at 0.
int MainWindow::iTraySelect = 0;
int MainWindow::iDeviceType = 0;

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui_MainWindow)
{
    // Runs before setupUi and before the resource icons below are loaded.
    initKivResources();
    ui->setupUi(this);
    connect(ui->btnMin, &QPushButton::clicked, this, &MainWindow::onMinimizeClicked);
    connect(ui->btnMax, &QPushButton::clicked, this, &MainWindow::onMaximizeClicked);

    // With mouse tracking, move events arrive even when no button is held; each listed child gets
    // tracking as well.
    setAttribute(Qt::WA_MouseTracking);
    for (QWidget *tracked : {ui->wiTitle, ui->cw, ui->wiBtn, static_cast<QWidget *>(ui->groupBox_6)})
        tracked->setAttribute(Qt::WA_MouseTracking);

    ui->lineEditScanTime->hide();
    ui->btnSaveFile->hide();
    strLanguage = wekCommon::getLanguageShow();

    QIcon scanIcon(tr(":/ui/red/scanIcon.png"));
    // The disabled icon shows while startScanTimer keeps btnScan disabled during a scan.
    scanIcon.addFile(QStringLiteral(":/ui/red/scanIcon--.png"), QSize(), QIcon::Disabled);
    ui->btnScan->setIcon(scanIcon);
    ui->btnScan->setIconSize(QSize(26, 26));
    KIV_LOG_INFO("btn scan width is {} gb {}", ui->btnScan->width(), ui->groupBox_4->width());

    iSystemType = wekCommon::getSystemType();
    if (iSystemType == kSystemAstraKernel6)
        KIV_LOG_WARN("Astra not set WA_TranslucentBackground");
    framelessWindow::setFramelessLook(this, iSystemType, true);
    // On class 7 the helper also keeps the title bar from dragging the window.
    pFrameless = new framelessWindow(this, ui->wiTitle, framelessWindow::mainWindowOptions(iSystemType));

    // The skin is applied after the frameless setup, so its style sheet comes last.
    applySkin();
    strWzModels = wekCommon::getWz();
    ui->tableViewImages->setFocus(Qt::OtherFocusReason);
    KIV_LOG_INFO("ui qss set ok");
}

void MainWindow::applySkin()
{
    // Skin 0 is logged as blue and 1 as red; any other value still uses the rules
    // mainWindowSkinRules returns.
    iSkinType = wekCommon::getUiSkinType();
    KIV_LOG_INFO("ui type is {}", iSkinType);
    const QStringList rules = mainWindowSkinRules(iSkinType, strLanguage == IS_RUSSIAN_SHOW);
    // If there are no rules, the current style sheets stay as they are.
    if (rules.isEmpty())
        return;
    // Both sheets are cleared first, so no rule left on cw by an earlier skin stays in force under
    // the new window sheet.
    setStyleSheet(QString());
    ui->cw->setStyleSheet(QString());
    setStyleSheet(rules.join(QString()));
    if (iSkinType == 0)
        KIV_LOG_INFO("show ui blue");
    else if (iSkinType == 1)
        KIV_LOG_INFO("show ui red");
    else
        KIV_LOG_INFO("skin use red no kiv");
}

void MainWindow::refreshDPI()
{
    const QSize available(wekCommon::getPcWidth(), wekCommon::getPcHeight());
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Without any screen, 96 logical DPI is assumed.
    const double dpi = screens.isEmpty() ? 96.0 : screens.first()->logicalDotsPerInch();
    qDebug() << "dpi is " << dpi;
    KIV_LOG_INFO("main ui dpi scale is {}", dpi);

    const DpiFit fit = dpiFit(dpi, available, size());
    KIV_LOG_INFO("set ui dpi objectRate is {}", fit.rate);
    // Only a log: the check fires when rate is above 1/0.87, about 1.15. For example, 1.25 * 0.87
    // = 1.0875, which is more than 1. The size is not changed here.
    if (fit.rate * 0.87 * available.height() > available.height())
        KIV_LOG_INFO("resizeUiHei > pcHeight reset it");
    // Same for width, above 1/0.72, about 1.39. For example, 1.5 * 0.72 = 1.08.
    if (fit.rate * 0.72 * available.width() > available.width())
        KIV_LOG_INFO("resizeUiWid > pcWidth reset it");

    // Child widgets are scaled by x and y separately, and then the window takes the width and
    // height that dpiFit computed.
    changeObjectSize(*this, fit.scaleX, fit.scaleY);
    resize(fit.width, fit.height);
    KIV_LOG_INFO("reset main ui width {} height {}", fit.width, fit.height);
}

// Single-factor overload; it logs the factor and passes it on to framelessWindow.
void MainWindow::changeObjectSize(const QObject &obj, double scale)
{
    KIV_LOG_INFO("resize is {}", scale);
    framelessWindow::changeObjectSize(obj, scale);
}

void MainWindow::changeObjectSize(const QObject &obj, double scaleX, double scaleY)
{
    framelessWindow::changeObjectSize(obj, scaleX, scaleY);
}
