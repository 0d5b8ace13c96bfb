// The settings panel as a window: the singleton, construction, init and the
// panel's own event handlers.
#include "setting.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/loadStyle.h"
#include "common/messagePresenter.h"
#include "common/wekcommon.h"
#include "framelessWindow.h"
#include "ui_setting.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QPointer>

// The parameter names are shared constants, so callers and checkIsSupport600dpi compare the same
// strings.
const QString setting::IS_DUPLEX_MANUAL = QStringLiteral("duplexManual");
const QString setting::IS_COLOR_MODE = QStringLiteral("ColorMode");
const QString setting::IS_RESOLUTION = QStringLiteral("Resolution");
const QString setting::IS_FILE_FORMAT = QStringLiteral("FileFormat");

namespace {
// A parentless panel lives until the application quits; Qt deletes it while
// the event loop winds down, before the application object goes.
setting *deletedAtQuit(setting *panel)
{
    // The panel is the connection's context, so a panel deleted earlier drops the connection.
    // deleteLater then runs while the event loop is still alive.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, panel, &QObject::deleteLater);
    return panel;
}
} // namespace

// Q_INIT_RESOURCE cannot stand inside a namespace.
static void initSettingResources()
{
    // Registers both resource collections before setupUi builds the form.
    Q_INIT_RESOURCE(setting);
    Q_INIT_RESOURCE(skin);
}

setting *setting::getInstanceEx()
{
    // A QPointer becomes null once its panel is deleted, so a later call builds a new one. Its own
    // static keeps it apart from getInstance's panel.
    static QPointer<setting> instance;
    if (!instance) {
        KIV_LOG_INFO("new setting instace");
        instance = deletedAtQuit(new setting(nullptr));
    }
    return instance.data();
}

setting *setting::getInstance()
{
    static QPointer<setting> instance;
    if (!instance)
        instance = deletedAtQuit(new setting(nullptr));
    return instance.data();
}

setting::setting(QWidget *parent)
    : QWidget(parent), ui(new Ui::setting), boxes(std::make_unique<messagePresenter>())
{
    initSettingResources();
    // Everything below uses ui, so setupUi must run first.
    ui->setupUi(this);

    iSystemType = wekCommon::getSystemType();
    framelessWindow::setFramelessLook(this, iSystemType, false);

    frame = new framelessWindow(this, ui->wiTitle);
    connect(ui->btnMin, &QPushButton::clicked, this, &setting::onMinimizeClicked);
    connect(ui->btnMax, &QPushButton::clicked, this, &setting::onMaximizeClicked);
    connect(ui->btnQuit, &QPushButton::clicked, this, &setting::onCloseClicked);

    QWidget *const pages[] = {ui->tabScanSet, ui->tabPreSet, ui->tabScanTest, ui->tabSysSet};
    // The filter lets eventFilter see mouse moves over each tab. Mouse tracking delivers moves
    // even with no button pressed.
    for (QWidget *page : pages) {
        page->installEventFilter(this);
        page->setMouseTracking(true);
    }
    for (QWidget *widget : {static_cast<QWidget *>(this), ui->wi, ui->wiTitle, static_cast<QWidget *>(ui->tabWi)})
        widget->setMouseTracking(true);

    applySkin(wekCommon::getUiSkinType());
    ui->comColorMode->setFocus(Qt::OtherFocusReason);
    refreshDPI();

    ui->comImpermeability->hide();
    ui->labImper->hide();
    ui->btnGetTestPicRoiNot->hide();

    // Until the main window hands over its records, the choice handlers write into the panel's own
    // placeholders, so the pointers are never null.
    pScanParamEn = &placeholderEn;
    pScanParamCh = &placeholderCh;
    pScanParamPreview.reset();
    chooseFolder = [](QWidget *parent, const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    };
    bIsHB7 = false;
    bIsWzMode = false;
    stLanShow.strLanguage = IS_CHINESE_SHOW;
    // Captures the form's exposure-mode items before any device set-up trims the list.
    for (int i = 0; i < ui->comExposureMode->count(); ++i)
        listExposureModeItems << ui->comExposureMode->itemText(i);
}

setting::~setting()
{
    // ui is a raw pointer owned here. The presenter is released by its unique_ptr.
    delete ui;
    KIV_LOG_INFO("del setting..");
}

void setting::setMessagePresenter(std::unique_ptr<messagePresenter> presenter)
{
    // A null presenter is ignored, so boxes keeps the one made in the constructor.
    if (presenter)
        boxes = std::move(presenter);
}

void setting::setFolderChooser(folderChooser chooser)
{
    if (chooser)
        chooseFolder = std::move(chooser);
}

void setting::loadStyle(const QString &path)
{
    ::loadStyle(this, path);
}

bool setting::init(const QString &outPath, const QString &devInfo)
{
    KIV_LOG_INFO("set ui init, device info {}", devInfo);
    wekCommon::setIsManualScanDouble(false);
    ui->gbJpgToPdf->show();
    ui->btnLogOut->hide();
    strUsbId.clear();

    if (!outPath.isEmpty())
        initLanguageShow();

    strDeviceInfo = devInfo;
    // Field 0 is the connection type and field 2 the address. value(2) gives an empty string when
    // devInfo has fewer fields.
    const QStringList parts = devInfo.split(QLatin1Char(';'));
    strConnectType = devInfo.isEmpty() ? NOT_CONNECT : parts.at(0);
    const QString address = parts.value(2);

    if (strConnectType == LINUX_USB_CONNECT_BY_LIBUSB) {
        // A libusb address such as "04f9&0123" becomes "VID_04f9&PID_0123"; fewer than two parts
        // leave strUsbId empty.
        const QStringList ids = address.split(QLatin1Char('&'));
        if (!address.isEmpty() && ids.size() >= 2)
            strUsbId = QStringLiteral("VID_%1&PID_%2").arg(ids.at(0), ids.at(1));
    } else if (strConnectType == WIN_USB_CONNECT || strConnectType == WIN_USB_HANDLE_CONNECT) {
        if (devInfo.contains(QLatin1Char('#')) && !address.isEmpty()) {
            // The piece after the first '#' is split on '&': "usb#vid_04f9&pid_0123#x" gives
            // "vid_04f9&pid_0123".
            const QStringList ids = address.split(QLatin1Char('#')).value(1).split(QLatin1Char('&'));
            if (ids.size() >= 2)
                strUsbId = ids.at(0) + QLatin1Char('&') + ids.at(1);
        }
    }
    KIV_LOG_INFO("connect type {} usb id {}", strConnectType, strUsbId);

    const QString name = wekCommon::getDeviceName();
    const QString hb7List = wekCommon::getHb7();
    // Names shorter than two characters are kept out, since contains would match them inside the
    // Hb7 list text.
    if (name.size() >= 2 && hb7List.contains(name)) {
        KIV_LOG_INFO("device {} uses the hb7 choices", name);
        setIsHB7(true);
        initHB7SetUiShowEn();
    } else {
        setIsHB7(false);
        const QString upper = name.toUpper();
        if (!wekCommon::getShowAllDevices()
            && (upper.contains(DEIVEC_NAME_PN) || upper.contains(DEIVEC_NAME_PX)))
            ui->labelShowText->setText(stLanShow.strPageTip);
        initSetUiShowEn();
    }

    // The log options are read only on an init that passes a folder.
    if (!outPath.isEmpty() && !initLogManage())
        return false;

    ui->chPushScan->setEnabled(strConnectType == NET_CONNECT);

    if (!initScanSetUiShowComn())
        return false;
    alignScanSetColumns();

    strPicNamePrefix = QStringLiteral("image");
    // A later init passes no folder; the preview keeps writing where the
    // first one said.
    if (!outPath.isEmpty())
        strOutPath = outPath;
    // Drops only the panel's share; a running preview task keeps its own.
    pScanParamPreview.reset();
    // The crop gesture state returns to its defaults on each init.
    dragButton = Qt::LeftButton;
    bKylinV10Sp1 = false;
    initPreViewerUi();
    bWidthFit = false;
    picNameInfos = PicNameInfos{true, true, true};
    checkIsSupportBlackJpg(false);
    return true;
}

bool setting::eventFilter(QObject *obj, QEvent *event)
{
    // A resize of the preview label refits the shown picture to its new size.
    if (obj == ui->labelView && event->type() == QEvent::Resize)
        refitPreview();
    if (event->type() == QEvent::MouseMove && wekCommon::getLanguageShow() == IS_CHINESE_SHOW
        && (obj == ui->tabScanSet || obj == ui->tabSysSet || obj == ui->tabPreSet || obj == ui->tabScanTest)) {
        // In the Chinese display, a move over any tab resets the cursor to the arrow.
        setCursor(Qt::ArrowCursor);
        if (obj == ui->tabScanTest) {
            ++iTestTabMoves;
            qDebug() << "tabScanTest_2 MouseMove............ " << iTestTabMoves;
        }
    }
    // Returning false lets every event still reach its target.
    return false;
}

void setting::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting the event stops it from reaching the parent widget.
    event->accept();
}

void setting::paintEvent(QPaintEvent *)
{
    framelessWindow::paintBackground(this);
}

void setting::closeEvent(QCloseEvent *event)
{
    qDebug() << event;
    KIV_LOG_INFO("set ui close");
    event->accept();
}
