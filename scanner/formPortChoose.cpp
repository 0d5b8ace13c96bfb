// formPortChoose: the singleton, construction, texts, the three choices,
// busy mode, cancel and the title bar.
#include "formPortChoose.h"
#include "ui_formPortChoose.h"

#include "common/kivLog.h"
#include "common/kivResources.h"
#include "common/uiLanguage.h"
#include "common/uiTranslator.h"
#include "common/wekcommon.h"
#include "framelessWindow.h"
#include "searchDevice/deviceDiscovery.h"
#include "searchDevice/usbProbe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace {

// One row per field of stFormPortUiLanguageShow, in its order. A trailing
// blank or ", " separates a text from the next one of a joined message.
const uiTextRow kPortTexts[] = {
    {"Scanner not connected ", "Сканер не подключен ", "扫描仪未连接 "},
    {"Please check if the power is turned on, ", "Проверьте, включен ли источник питания, ", "请检查电源是否开启, "},
    {"Please check if the USB cable is connected, ", "Проверьте, подключена ли линия USB, ", "请检查usb线是否连接, "},
    {"ip is illegal Please re-enter the printer IP", "ip адрес неправильный. Введите IP принтера заново",
     "ip不合法、请重新输入扫描仪ip, "},
    {"Please check if the network connection is normal, ", "Проверьте правильность подключения к сети., ",
     "请检查网络连接是否正常, "},
    {"Network is working", "Сеть работает", "网络已连接"},
    {"is find device please wait..", "Ищу устройство. Пожалуйста, подождите.", "正在查找设备中、请稍等.."},
};

// Paired by index with kPortTexts, so row i fills field i of portUiLanShow; a new text needs a row
// and a field at the same position.
QString stFormPortUiLanguageShow::*const kPortTextFields[] = {
    &stFormPortUiLanguageShow::strNotConnected, &stFormPortUiLanguageShow::strCheckPower,
    &stFormPortUiLanguageShow::strCheckUsbCable, &stFormPortUiLanguageShow::strIpIllegal,
    &stFormPortUiLanguageShow::strCheckNetwork, &stFormPortUiLanguageShow::strNetWork,
    &stFormPortUiLanguageShow::strFindDeviceWait,
};

// The window's look; it does not follow the skin.
const char *const kStyleRules[] = {
    "#wi{background: #F0F2F4;border-radius:10px;}",
    "#wiTitle{background: #FFFFFF;border-top-right-radius:10px;border-top-left-radius:10px;}",
    "#laTitleTxt{font-size: 10pt;color:rgb(0, 0, 0);}",
    "#btnCacel,#btnManualIp,#btnAutoFindUpdate,#btnOk,#btnUsbUpdate{background-color:rgb(255, 255, 255);"
    "border: 1px solid;}",
    "QPushButton#btnCacel:hover,#btnManualIp:hover,#btnAutoFindUpdate:hover,#btnUsbUpdate:hover,#btnOk:hover{"
    "font-size: 10pt;border-color:rgb(29, 137, 239);}",
    "QPushButton#btnCacel:pressed,#btnManualIp:pressed,#btnAutoFindUpdate:pressed,#btnUsbUpdate:pressed{"
    "color:rgb(255, 255, 255);background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#B4D3F5,stop:1#3690EF);}",
    "#btnOk:pressed{color:rgb(0, 0, 0);background-color: rgb(154, 146, 143);border-color:rgb(154, 146, 143);}",
    "#btnAutoFindUpdate:disabled,#btnUsbUpdate:disabled,#btnManualIp:disabled,#leIp:disabled,#leUsb:disabled,"
    "#comAutoFindDevices:disabled,#btnOk:disabled{color:rgb(0, 0, 0);font-size: 10pt;"
    "background-color: rgb(154, 146, 143);border-color:rgb(154, 146, 143);}",
    "#leIp,#leUsb{background-color:rgb(255, 255, 255);border-radius: 2px;}",
    "#laTitleName{border-image: url(:/ui/blue/scanner.png);}",
    "#btnQuit{border-image: url(:/ui/blue/quit.png);}",
    "#btnMax{border-image: url(:/ui/blue/max.png);}",
    "#btnMin{border-image: url(:/ui/blue/min.png);}",
    "#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}",
};

// Rules are joined with no separator; each ends with a closing brace, so together they still parse
// as one sheet.
QString joinedStyle()
{
    QString sheet;
    for (const char *rule : kStyleRules)
        sheet += QString::fromLatin1(rule);
    return sheet;
}

} // namespace

formPortChoose *formPortChoose::getInstance()
{
    // QPointer turns null once the window is deleted, so a call after the aboutToQuit deleteLater
    // builds a new window instead of returning a freed one. The window has no parent, so this
    // connection, made once per window built, is what deletes it.
    static QPointer<formPortChoose> instancePort;
    if (!instancePort) {
        KIV_LOG_INFO("new formPortChoose instace");
        instancePort = new formPortChoose(nullptr);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instancePort.data(), &QObject::deleteLater);
    }
    return instancePort.data();
}

formPortChoose::formPortChoose(QWidget *parent) : QWidget(parent), ui(new Ui::formPortChoose)
{
    initKivResources();
    ui->setupUi(this);

    choiceGroup = new QButtonGroup(this);
    // Exclusive, so checking one of the three boxes unchecks the other two; applyChoice relies on
    // this.
    choiceGroup->setExclusive(true);
    choiceGroup->addButton(ui->cbUseAutoFind);
    choiceGroup->addButton(ui->cbUseUsb);
    choiceGroup->addButton(ui->cbUseManualIp);

    // Fixes the designer's size; without a primary screen the window is not centred.
    setFixedSize(size());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
    }

    // The libusb client options and the supported-USB map are read once here, not at each search.
    listUsbClientOpts = usbProbe::clientOptions();
    isBusy = false;
    // This fills portUiLanShow, whose texts TimerTimeOut and disableUi show, so it must run before
    // any search.
    initLanguageShow();
    mapSuportUsbs = wekCommon::getSuportUsbs();

    // Translucent except where the compositor cannot do it; frameless only.
    framelessWindow::setFramelessLook(this, wekCommon::getSystemType(), false);
    connect(ui->btnMin, &QPushButton::clicked, this, &formPortChoose::onMinimizeClicked);
    connect(ui->btnMax, &QPushButton::clicked, this, &formPortChoose::onMaximizeClicked);
    // Tracks the mouse on the window and its title bar, the body too.
    frame = new framelessWindow(this, ui->wiTitle);
    // Mouse tracking delivers moves over the body even with no button pressed.
    ui->wi->setMouseTracking(true);

    // setEndStep routes the end of the search to TimerTimeOut, which reads vecFindDevices, fills
    // the combo and leaves busy mode.
    discovery = new deviceDiscovery(discoveryOwner::PortChoose, this);
    discovery->setLists(&vecFindDevices, nullptr);
    discovery->setShowAll([] { return wekCommon::getShowAllDevices(); });
    discovery->setEndStep([this] { TimerTimeOut(); });

    // The body's own sheet is cleared so that the window's joined rules apply to it.
    ui->wi->setStyleSheet(QString());
    setStyleSheet(joinedStyle());
}

formPortChoose::~formPortChoose()
{
    // The ping task writes isPingFinished when it ends; it must not outlive
    // the window. The ping itself is bounded, so this wait is too.
    if (!futurePing.isFinished()) {
        KIV_LOG_INFO("wait ping task before the port window goes");
        futurePing.waitForFinished();
    }
    delete ui;
}

void formPortChoose::initLanguageShow()
{
    const QString language = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", language);
    // Fills the message texts first and then the designer texts through the translator; a failed
    // load is only logged.
    fillUiTexts(portUiLanShow, kPortTextFields, kPortTexts, uiLanguageOf(language));
    KIV_LOG_INFO("lan path is {}", uiTranslator::filePathFor(language));
    const bool loaded = uiTranslator::applyWith(language, [this] { ui->retranslateUi(this); });
    KIV_LOG_DEBUG("bload is {}", loaded);
}

void formPortChoose::slotSetUiShow(QString str)
{
    KIV_LOG_INFO("port ui show choose {}", str);
    const QString word = str.toUpper();
    if (word == IS_USE_AUTO_FIND)
        applyChoice(Choice::AutoFind);
    else if (word == IS_USE_MANUAL_IP)
        applyChoice(Choice::ManualIp);
    else if (word == IS_USE_USB)
        applyChoice(Choice::Usb);
}

void formPortChoose::on_cbUseUsb_clicked()
{
    applyChoice(Choice::Usb);
}

void formPortChoose::on_cbUseAutoFind_clicked()
{
    KIV_LOG_INFO("use auto ip {}", ui->cbUseAutoFind->isChecked());
    applyChoice(Choice::AutoFind);
}

void formPortChoose::on_cbUseManualIp_clicked()
{
    applyChoice(Choice::ManualIp);
}

void formPortChoose::applyChoice(Choice choice)
{
    // For ManualIp, only leIp and btnManualIp end up enabled and leUsb is emptied; the other
    // choices keep their fields' text.
    const bool usb = choice == Choice::Usb;
    const bool autoFind = choice == Choice::AutoFind;
    const bool manual = choice == Choice::ManualIp;
    // The exclusive group unchecks the other two.
    QCheckBox *box = usb ? ui->cbUseUsb : autoFind ? ui->cbUseAutoFind : ui->cbUseManualIp;
    box->setChecked(true);
    ui->leUsb->setEnabled(usb);
    ui->btnUsbUpdate->setEnabled(usb);
    ui->comAutoFindDevices->setEnabled(autoFind);
    ui->btnAutoFindUpdate->setEnabled(autoFind);
    ui->leIp->setEnabled(manual);
    ui->btnManualIp->setEnabled(manual);
    if (manual)
        ui->leUsb->clear();
}

// leIp and leUsb are not in the list, so busy mode leaves the text fields as they were.
QVector<QWidget *> formPortChoose::busyWidgets() const
{
    return {ui->cbUseAutoFind, ui->cbUseManualIp,     ui->cbUseUsb,          ui->comAutoFindDevices, ui->btnOk,
            ui->btnCacel,      ui->btnManualIp,       ui->btnAutoFindUpdate, ui->btnUsbUpdate};
}

void formPortChoose::disableUi()
{
    isBusy = true;
    // The wait text is indented by three spaces; enableUi replaces it with a single space.
    ui->laShowTips->setText(QStringLiteral("   ") + portUiLanShow.strFindDeviceWait);
    for (QWidget *w : busyWidgets())
        w->setEnabled(false);
}

void formPortChoose::enableUi()
{
    isBusy = false;
    ui->laShowTips->setText(QStringLiteral(" "));
    for (QWidget *w : busyWidgets())
        w->setEnabled(true);
}

void formPortChoose::showWarnBox(const QString &text)
{
    QMessageBox::information(this, QStringLiteral("warn"), text, QMessageBox::Ok);
}

void formPortChoose::on_btnCacel_clicked()
{
    // Ignored while busy, like the title bar's quit button.
    if (!isBusy)
        close();
}

void formPortChoose::on_btnQuit_clicked()
{
    if (!isBusy)
        close();
}

void formPortChoose::onMinimizeClicked()
{
    frame->minimize();
}

void formPortChoose::onMaximizeClicked()
{
    frame->toggleMaximized();
}

void formPortChoose::mousePressEvent(QMouseEvent *event)
{
    // Each of the four mouse handlers passes the event to frame only; QWidget's own handlers are
    // not called.
    frame->mousePress(event);
}

void formPortChoose::mouseReleaseEvent(QMouseEvent *event)
{
    frame->mouseRelease(event);
}

void formPortChoose::mouseDoubleClickEvent(QMouseEvent *event)
{
    frame->mouseDoubleClick(event);
}

void formPortChoose::mouseMoveEvent(QMouseEvent *event)
{
    frame->mouseMove(event);
}

void formPortChoose::paintEvent(QPaintEvent *)
{
    // framelessWindow paints the whole background; nothing else is drawn here.
    framelessWindow::paintBackground(this);
}
