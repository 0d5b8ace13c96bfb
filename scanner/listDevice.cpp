// listDevice: construction, language, skins, size and the frameless window.
#include "listDevice.h"
#include "ui_listDevice.h"

#include "common/kivCommonDef.h"
#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/uiLanguage.h"
#include "common/uiTranslator.h"
#include "common/wekcommon.h"
#include "customControl/IPAddress.h"
#include "framelessWindow.h"
#include "searchDevice/deviceDiscovery.h"
#include "searchDevice/usbProbe.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStringList>
#include <iterator>

// Kept outside any namespace, as Q_INIT_RESOURCE requires; the constructor calls it before setupUi
// so the form's and the skins' resource images resolve.
static void initListDeviceResources()
{
    Q_INIT_RESOURCE(searchDevice);
    Q_INIT_RESOURCE(skin);
    Q_INIT_RESOURCE(mainwindowskin);
}

namespace {

using L = stListUiLanguageShow;
// Each row names a text member and its English, Russian and Chinese wording; fillUiTexts fills
// listUiLanShow from the column that uiLanguageOf picks.
const uiTextRow<L> kListTexts[] = {
    {&L::strManualAddTip, "please manual add net device", "Добавьте сетевое устройство вручную", "请先手动添加网络设备"},
    {&L::strDeviceTooMuch, "device too much", "Слишком много оборудования", "设备太多"},
    {&L::strIpIllegal, "ip is illegal Please re-enter the printer IP",
     "IP адрес неправильный. Введите IP принтера заново", "ip不合法、请重新输入打印机ip"},
    {&L::strNetNotWork, "Network not working, please check the network", "Сеть не работает, проверьте сеть",
     "网络不通、请检查网络"},
    {&L::strDeviceExists, "The device already exists and does not need to be added",
     "Устройство уже существует, не нужно добавлять", "设备已存在、无需添加"},
};

// DPI bands: up to `upTo` dots per inch the factor is dpi / divisor.
struct dpiBand
{
    double upTo;
    double divisor;
};
// Bands are tested in order, so upTo must ascend; above the last band the divisor is 210.
const dpiBand kDpiBands[] = {{105, 90}, {130, 125}, {155, 135}, {180, 155}, {205, 175}};
constexpr double kDpiDivisorAbove = 210;

// The colours that differ between the skins.
struct listSkin
{
    const char *panel;          // rule of #wi
    const char *title;          // background of #wiTitle
    const char *titleText;      // colour of #laTitleTxt
    const char *versionText;    // colour of #laVersion
    const char *imageFolder;    // ":/ui/blue/" or ":/ui/red/"
    bool titleButtonHover;      // hover background of the title buttons
    const char *accent;         // command buttons' colour
    const char *pressedText;    // pressed command button: text
    const char *pressedFrom;    // and gradient
    const char *pressedTo;
    const char *tableSelection; // selection and item rules of the table
};

const char *const kBluePanel = "#wi{background:#F0F2F4;border-radius:10px;}";
const char *const kRedPanel = "#wi{border-image:url(:/ui/red/new/listDeviceUi.png);border-radius:10px;}";

// Indexed by uiSkinType: 0 blue, 1 red with the red panel image, 2 red title and buttons over the
// blue panel without title-button hover. Each tableSelection text ends the QTableView rule that
// skinStyleSheet leaves open.
const listSkin kListSkins[] = {
    {kBluePanel, "#FFFFFF", "black", "black", ":/ui/blue/", true, "rgb(29, 137, 239)", "white", "#B4D3F5", "#3690EF",
     "selection-color:rgb(240, 242, 244);selection-background-color:rgb(29, 137, 239);}"},
    {kRedPanel, "rgb(241, 84, 53)", "white", "rgb(226, 41, 17)", ":/ui/red/", true, "rgb(226, 41, 17)", "black",
     "#FC714D", "#DF202A",
     "selection-color:rgb(255, 0, 0);selection-background-color:white;}QTableView::item:hover{background-color:white;}"},
    {kBluePanel, "rgb(241, 84, 53)", "white", "rgb(226, 41, 17)", ":/ui/red/", false, "rgb(226, 41, 17)", "black",
     "#FC714D", "#DF202A",
     "selection-color:rgb(255, 0, 0);selection-background-color:white;}QTableView::item:hover{background-color:white;}"},
};

QString skinStyleSheet(const listSkin &skin)
{
    const QString images = QString::fromLatin1(skin.imageFolder);
    const QString commands =
        QStringLiteral("#btnClearDevice,#btnFindDevice,#btnNewIp,#btnClearLastDevice,#btnChoose");
    // For ":hover" it gives "#btnClearDevice:hover,#btnFindDevice:hover,..." with one selector per
    // command button.
    auto commandState = [&](const char *state) {
        QStringList selectors;
        for (const QString &name : commands.split(QLatin1Char(',')))
            selectors << name + QLatin1String(state);
        return selectors.join(QLatin1Char(','));
    };
    QStringList rules{
        QString::fromLatin1(skin.panel),
        QStringLiteral("#wiTitle{background:%1;border-top-left-radius:10px;border-top-right-radius:10px;}")
            .arg(QLatin1String(skin.title)),
        QStringLiteral("#laTitleTxt{color:%1;}").arg(QLatin1String(skin.titleText)),
        QStringLiteral("#laVersion{color:%1;}").arg(QLatin1String(skin.versionText)),
        QStringLiteral("#laTitleName{border-image:url(%1scanner.png);}").arg(images),
        QStringLiteral("#btnQuit{border-image:url(%1quit.png);}").arg(images),
        QStringLiteral("#btnMax{border-image:url(%1max.png);}").arg(images),
        QStringLiteral("#btnMin{border-image:url(%1min.png);}").arg(images),
    };
    if (skin.titleButtonHover)
        rules << QStringLiteral("#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}");
    // %2 appears twice in the rule, and arg fills both with the accent colour.
    rules << QStringLiteral("%1{background-color:white;color:%2;border:2px solid %2;}").arg(commands, skin.accent)
          << QStringLiteral("%1{color:white;background-color:%2;font-size:10pt;}")
                 .arg(commandState(":hover"), QLatin1String(skin.accent))
          << QStringLiteral("%1{color:%2;background-color:qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %3, "
                            "stop:1 %4);}")
                 .arg(commandState(":pressed"), QLatin1String(skin.pressedText), QLatin1String(skin.pressedFrom),
                      QLatin1String(skin.pressedTo))
          << QStringLiteral("#btnFindDevice:disabled{color:black;font-size:10pt;background-color:rgb(154, 146, 143);"
                            "border:2px solid rgb(154, 146, 143);}")
          << QStringLiteral("QTableView{background:transparent;border:3px solid white;border-radius:4px;color:black;"
                            "gridline-color:white;")
                 + QLatin1String(skin.tableSelection);
    // No separator is needed, since each rule ends with its own brace.
    return rules.join(QString());
}

} // namespace

listDevice::listDevice(QWidget *parent)
    : QWidget(parent), ui(new Ui::listDevice), discovery(new deviceDiscovery(discoveryOwner::DeviceList, this))
{
    initListDeviceResources();
    ui->setupUi(this);
    // Scaling runs right after setupUi, so it touches only the form's widgets; the address entry
    // placed later is not scaled by it.
    refreshDPI();
    initLanguageShow();

    isTableClicked = false;
    strChooseDeviceShow.clear();
    ui->laVersion->setText(QStringLiteral("Scanner version:") + strVersion);

    framelessWindow::setFramelessLook(this, wekCommon::getSystemType(), false);
    frame = new framelessWindow(this, ui->wiTitle);
    connect(ui->btnMin, &QPushButton::clicked, this, &listDevice::onMinimizeClicked);
    connect(ui->btnMax, &QPushButton::clicked, this, &listDevice::onMaximizeClicked);
    // Move events over the panel then reach this window without a button held, so the frame helper
    // can set the resize cursors.
    ui->wi->setMouseTracking(true);

    uiSkinType = wekCommon::getUiSkinType();
    // The entry must exist before applySkin, which calls its setQss for skin 0.
    placeAddressEntry();
    applySkin();

    ui->tableView->setFocus();
    KIV_LOG_INFO("list ui qss set ok");
    setUpTable();
    listUsbClientOpts = usbProbe::clientOptions();

    // Only the found-devices list is given; the second list stays null.
    discovery->setLists(&vecFindDevices, nullptr);
    // The lambda reads the setting at each call, so a changed configuration counts the next time
    // discovery asks.
    discovery->setShowAll([this] { return kivcfg::isOn(kivcfg::ShowAllDevice, strShowAllDevice); });
    discovery->setEndStep([this] { finishRepeatedSearch(); });
}

listDevice::~listDevice()
{
    // The entry belongs to nobody: give it back before the layout goes.
    if (ipAddressEdit)
        ipAddressEdit->releaseFrom(this);
    delete ui;
}

void listDevice::placeAddressEntry()
{
    // IPAddress::getInstance returns one shared entry; this window puts it in its own layout and
    // gives it back in the destructor.
    ipAddressEdit = IPAddress::getInstance();
    // The button is taken out and added back so the row ends entry, expanding spacer, button; both
    // widgets then get stretch 1.
    ui->horizontalLayout_4->removeWidget(ui->btnNewIp);
    ui->horizontalLayout_4->addWidget(ipAddressEdit);
    ui->horizontalLayout_4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui->horizontalLayout_4->addWidget(ui->btnNewIp);
    for (QWidget *widget : {static_cast<QWidget *>(ui->btnNewIp), static_cast<QWidget *>(ipAddressEdit)}) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setHorizontalStretch(1);
        policy.setVerticalStretch(1);
        widget->setSizePolicy(policy);
    }
    ipAddressEdit->show();
}

void listDevice::setUpTable()
{
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->tableView->horizontalHeader()->setVisible(false);
    ui->tableView->verticalHeader()->setVisible(false);
    ui->tableView->setAutoScroll(true);
    // The model is a child of this window and goes with it.
    modelShowDevices = new QStandardItemModel(this);
    ui->tableView->setModel(modelShowDevices);
}

void listDevice::applySkin()
{
    // Any uiSkinType outside 0..2 keeps the form's look and skips the entry's setQss.
    if (uiSkinType < 0 || uiSkinType >= int(std::size(kListSkins)))
        return; // the form's own look stays
    if (uiSkinType == 1)
        KIV_LOG_INFO("skin use red");
    else if (uiSkinType == 2)
        KIV_LOG_INFO("skin use red no kiv");
    // The panel's own sheet would otherwise take precedence over the #wi rule set on the window.
    ui->wi->setStyleSheet(QString());
    setStyleSheet(skinStyleSheet(kListSkins[uiSkinType]));
    if (uiSkinType == 0)
        ipAddressEdit->setQss();
}

void listDevice::initLanguageShow()
{
    const QString language = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", language);
    // Compared in upper case, so any spelling of no counts; the table's own sheet then outranks
    // the QTableView rules applySkin later sets on the window.
    if (wekCommon::getUiQss().toUpper() == QLatin1String("NO")) {
        KIV_LOG_INFO("listDevice set white qss");
        ui->wi->setStyleSheet(QString());
        ui->tableView->setStyleSheet(
            QStringLiteral("QTableView{background-color:rgb(255, 255, 255);border:2px solid;border-color: rgb(142, "
                           "169, 219);border-radius:2px;selection-background-color:rgb(142, 169, 219);}"
                           "QGroupBox{border: 1px solid;border-color: rgb(142, 169, 219);border-radius: 1px;}"));
    }
    fillUiTexts(listUiLanShow, kListTexts, uiLanguageOf(language));
    uiTranslator::applyWith(language, [this] { ui->retranslateUi(this); });
}

double listDevice::dpiFactor(double dpi)
{
    // Examples: 96 dpi falls in the first band and gives 96 / 90, about 1.07; 144 gives 144 / 135,
    // about 1.07; 240 gives 240 / 210, about 1.14. A negative dpi skips the bands.
    if (dpi >= 0) {
        for (const dpiBand &band : kDpiBands) {
            if (dpi <= band.upTo)
                return dpi / band.divisor;
        }
    }
    return dpi / kDpiDivisorAbove;
}

void listDevice::refreshDPI()
{
    // Only the first screen's logical DPI counts, whichever screen shows the window.
    const double dpi = QGuiApplication::screens().first()->logicalDotsPerInch();
    qDebug() << "dpi is " << dpi;
    const double factor = dpiFactor(dpi);
    qDebug() << "objectRate is " << factor;
    // changeObjectSize scales only the widgets below this window, so the window's own size is
    // scaled by the resize below; at factor 96 / 90 a width of 600 becomes 640.
    framelessWindow::changeObjectSize(*this, factor);
    qDebug() << "list ui width " << width() << "height " << height() << " scale " << factor;
    resize(static_cast<int>(width() * factor), static_cast<int>(height() * factor));
}

// Connected by name through setupUi. Does nothing while commandsBlocked() is true.
void listDevice::on_btnQuit_clicked()
{
    if (commandsBlocked())
        return;
    KIV_LOG_WARN("list ui close");
    // The flag makes closeEvent skip its own closeUi, so one press emits closeUi once, after the
    // close.
    quitByButton = true;
    close();
    quitByButton = false;
    emit closeUi();
}

void listDevice::closeEvent(QCloseEvent *event)
{
    // Only hides: nothing deletes the window on close.
    event->accept();
    // Counts every close request, the quit button's included.
    ++closeRequests;
    if (quitByButton)
        return;
    // A close request from the window manager would otherwise leave the
    // start-up search waiting for a window nobody sees.
    KIV_LOG_WARN("list ui close");
    emit closeUi();
}

void listDevice::onMinimizeClicked()
{
    frame->minimize();
}

void listDevice::onMaximizeClicked()
{
    frame->toggleMaximized();
}

// Each mouse override hands the event to the frame helper, which moves the window by its title bar
// and resizes it at its edges.
void listDevice::mousePressEvent(QMouseEvent *event)
{
    frame->mousePress(event);
}

void listDevice::mouseReleaseEvent(QMouseEvent *event)
{
    frame->mouseRelease(event);
}

void listDevice::mouseDoubleClickEvent(QMouseEvent *event)
{
    frame->mouseDoubleClick(event);
}

void listDevice::mouseMoveEvent(QMouseEvent *event)
{
    frame->mouseMove(event);
}

void listDevice::paintEvent(QPaintEvent *)
{
    // A QWidget subclass paints no style-sheet background unless its paintEvent draws PE_Widget,
    // as this helper does.
    framelessWindow::paintBackground(this);
}
