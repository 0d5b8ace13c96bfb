/*
 * Shows the tips window of a scan as a single frameless widget, made on the first getInstance
 * call, sized to its form and centred on the desktop. skinStyle builds one style sheet for the
 * configured skin number out of shared rule strings, and applySkin sets it on the window. A
 * framelessWindow object without double-click maximising or mouse tracking receives the window's
 * mouse events, and paintEvent draws the styled background. The button emits sigSendScanTips(true)
 * before closing.
 */
#include "formScanTips.h"

#include "common/kivLog.h"
#include "common/kivResources.h"
#include "common/uiTranslator.h"
#include "common/wekcommon.h"
#include "framelessWindow.h"
#include "ui_formScanTips.h"

#include <QApplication>
#include <QDesktopWidget>

namespace {

formScanTips *instanceScanTips = nullptr;

// Added by all three skins, so the disabled button looks the same in each.
const char *const kDisabledRule =
    "#btnExit:disabled{color:rgb(0, 0, 0);font-size: 10pt;background-color: rgb(154, 146, 143);"
    "border-color:rgb(154, 146, 143);}";
// Shared by skins 1 and 2: the red title bar.
const char *const kRedTitleRule =
    "#wiTitle{background-color:rgb(241, 84, 53);border-top-right-radius:10px;border-top-left-radius:10px;}";
// Shared by skins 1 and 2: the red button in its normal, hover and pressed states.
const char *const kRedButtonRules =
    "#btnExit{background-color:rgb(255, 255, 255);color: rgb(226, 41, 17);border: 2px solid;"
    "border-color:rgb(226, 41, 17);}"
    "#btnExit:hover{color:rgb(255, 255, 255);font-size: 10pt;background-color:rgb(226, 41, 17);}"
    "#btnExit:pressed{color:rgb(0, 0, 0);background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#FC714D,"
    "stop:1#DF202A);}";

// Skin 0 gives blue rules with a title icon. Skin 1 gives the red title and buttons over an image
// background, with a 20pt label. Skin 2 gives the same red title and buttons over a plain
// background, with no title icon. Any other number gives an empty string.
QString skinStyle(int skin)
{
    QString style;
    switch (skin) {
    case 0:
        style = QStringLiteral(
            "#wi{background: #F0F2F4;border-radius:10px;}"
            "#wiTitle{background: #FFFFFF;border-top-right-radius:10px;border-top-left-radius:10px;}"
            "#laTitleTxt{color:rgb(0, 0, 0);}"
            "#label{color:rgb(0, 0, 0);font-size: 15pt;}"
            "#btnExit{background-color:rgb(255, 255, 255);color:rgb(29, 137, 239);border: 2px solid;"
            "border-color:rgb(29, 137, 239);}"
            "#btnExit:hover{color:rgb(255, 255, 255);font-size: 10pt;background-color:rgb(29, 137, 239);}"
            "#btnExit:pressed{color:rgb(255, 255, 255);background: qlineargradient(x1:0,y1:0,x2:1,y2:0,"
            "stop:0#B4D3F5,stop:1#3690EF);}");
        style += QLatin1String(kDisabledRule);
        style += QStringLiteral("#laTitleName{border-image: url(:/ui/blue/scanner.png);}");
        break;
    case 1:
        style = QStringLiteral("#wi{border-image: url(:/ui/red/new/listDeviceUi.png);border-radius:10px;}");
        style += QLatin1String(kRedTitleRule);
        style += QStringLiteral("#label{color:rgb(0, 0, 0);font-size: 20pt;}"
                                "#laTitleTxt{color:rgb(255, 255, 255);font-size:12pt;}");
        style += QLatin1String(kRedButtonRules);
        style += QLatin1String(kDisabledRule);
        style += QStringLiteral("#laTitleName{border-image: url(:/ui/red/scanner.png);}");
        break;
    case 2:
        style = QStringLiteral("#wi{background: #F0F2F4;border-radius:10px;}");
        style += QLatin1String(kRedTitleRule);
        style += QStringLiteral("#laTitleTxt{color:rgb(255, 255, 255);}"
                                "#label{color:rgb(0, 0, 0);font-size: 15pt;}");
        style += QLatin1String(kRedButtonRules);
        style += QLatin1String(kDisabledRule);
        break;
    default:
        break;
    }
    return style;
}

} // namespace

formScanTips *formScanTips::getInstance()
{
    if (!instanceScanTips) {
        KIV_LOG_INFO("new m_instanceScanTips...");
        instanceScanTips = new formScanTips(nullptr);
    } else {
        KIV_LOG_INFO("not new m_instanceScanTips...");
    }
    return instanceScanTips;
}

formScanTips::formScanTips(QWidget *parent) : QWidget(parent), ui(new Ui_formScanTips), frame(nullptr)
{
    initKivResources();
    ui->setupUi(this);
    initLanguageShow();
    // The size is fixed before centring, so the centre uses the final size. For example, a
    // 1920x1080 desktop and a 400x300 window give move(760, 390).
    setFixedSize(size());
    const QWidget *desktop = QApplication::desktop();
    move((desktop->width() - width()) / 2, (desktop->height() - height()) / 2);
    // Passing false as the last argument means that only system types 2 and 4 keep an opaque
    // background.
    framelessWindow::setFramelessLook(this, wekCommon::getSystemType(), false);
    applySkin();

    framelessWindow::Options options;
    options.doubleClickMaximises = false;
    options.trackMouse = false;
    frame = new framelessWindow(this, ui->wiTitle, options);
}

formScanTips::~formScanTips()
{
    KIV_LOG_WARN("del form scan tips");
    delete ui;
}

// An unknown skin returns before anything is changed, so the designed styles stay. Otherwise the
// inner wi widget's own sheet is emptied, so the window's #wi rule is the one that applies to it.
void formScanTips::applySkin()
{
    iSkinType = wekCommon::getUiSkinType();
    const QString style = skinStyle(iSkinType);
    if (style.isEmpty())
        return;
    ui->wi->setStyleSheet(QString());
    setStyleSheet(style);
    if (iSkinType == 1)
        KIV_LOG_INFO("skin use red");
    else if (iSkinType == 2)
        KIV_LOG_INFO("skin use red no kiv");
    KIV_LOG_INFO("id scan ui qss set ok");
}

void formScanTips::initLanguageShow()
{
    const QString language = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", language);
    uiTranslator::applyWith(language, [this] { ui->retranslateUi(this); });
}

void formScanTips::setShowTips(QString text)
{
    ui->label->setText(text);
}

void formScanTips::on_btnExit_clicked()
{
    KIV_LOG_INFO("form ScanTips exit...");
    // The signal goes out while the window is still shown, and the close follows.
    emit sigSendScanTips(true);
    close();
}

// Mouse presses, moves and releases go to frame, which does the dragging.
void formScanTips::mousePressEvent(QMouseEvent *event)
{
    frame->mousePress(event);
}

void formScanTips::mouseMoveEvent(QMouseEvent *event)
{
    frame->mouseMove(event);
}

void formScanTips::mouseReleaseEvent(QMouseEvent *event)
{
    frame->mouseRelease(event);
}

// The window's style-sheet background is drawn through the style's widget primitive.
void formScanTips::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    framelessWindow::paintBackground(this);
}
