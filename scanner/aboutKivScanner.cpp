/*
 * Sets up the about widget from its designer form and hands title-bar dragging to a
 * framelessWindow helper. It then fills the version line and applies the language and skin. The
 * order matters: initLanguageShow sets the version word before the line is built, and applySkin
 * runs afterwards, so a skin sheet replaces the white background set for the no-style case. Mouse
 * events are forwarded to the helper, and the window deletes itself when closed.
 */
#include "aboutKivScanner.h"
#include "ui_aboutKivScanner.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/uiTranslator.h"
#include "common/wekcommon.h"
#include "framelessWindow.h"

#include <QStringList>
#include <QSysInfo>

static void initAboutResources()
{
    Q_INIT_RESOURCE(about);
    Q_INIT_RESOURCE(skin);
}

aboutKivScanner::aboutKivScanner(QWidget *parent)
    : QWidget(parent), ui(new Ui::aboutKivScanner)
{
    initAboutResources();
    ui->setupUi(this);
    frame = new framelessWindow(this, ui->wiTitle, framelessWindow::dragOnlyOptions());

    framelessWindow::setFramelessLook(this, wekCommon::getSystemType(), false);
    initLanguageShow();

    const QString product = QSysInfo::prettyProductName();
    KIV_LOG_INFO("prettyProductName is {}", product);
    // The line reads the version word, a full-width colon, the CPU architecture, a dash, the
    // operating system name, a dash and the program version.
    ui->labelExeVersion->setText(strVersionWord + QStringLiteral("：")
                                 + QSysInfo::currentCpuArchitecture() + QLatin1Char('-') + product
                                 + QLatin1Char('-') + wekCommon::getExeVersion());
    ui->labelExeVersion->setWordWrap(true);

    // Only the maximize button hint is cleared; other flags stay.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    applySkin(wekCommon::getUiSkinType());
    ui->labelExeVersion->setFocus();

    // Nobody keeps a pointer to an about window: it goes when it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
}

aboutKivScanner::~aboutKivScanner()
{
    delete ui;
}

void aboutKivScanner::initLanguageShow()
{
    const QString language = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", language);
    // "no" in any letter case turns off the form's style: the message area loses its sheet and the
    // window turns white.
    if (wekCommon::getUiQss().toUpper() == QLatin1String("NO")) {
        ui->wgMsg->setStyleSheet(QString());
        setStyleSheet(QStringLiteral("background-color:white;"));
    }
    // Any language other than English or Russian gets the Chinese word.
    if (language == IS_ENGLISH_SHOW)
        strVersionWord = QStringLiteral("version");
    else if (language == IS_RUSSIAN_SHOW)
        strVersionWord = QStringLiteral("Версия");
    else
        strVersionWord = QStringLiteral("版本");
    uiTranslator::applyWith(language, [this] { ui->retranslateUi(this); });
}

void aboutKivScanner::applySkin(int skin)
{
    // Skin 1 keeps the form's own style, and any value other than 0, 1 or 2 changes nothing. Skin
    // 0 gives a white title bar with blue icons; skin 2 gives a red-orange title bar with red
    // icons.
    if (skin == 1) {
        KIV_LOG_INFO("skin use red");
        return;
    }
    if (skin != 0 && skin != 2)
        return;
    const bool blue = skin == 0;
    const QStringList rules = {
        QStringLiteral("#wgMsg{border-image: url(:/ui/blue/aboutUi.png);border-radius: 8px;}"),
        blue ? QStringLiteral("#wiTitle{background-color:rgb(255, 255, 255);border-top-right-radius:8px;"
                              "border-top-left-radius:8px;}")
             : QStringLiteral("#wiTitle{background-color:rgb(241, 84, 53);border-top-right-radius:8px;"
                              "border-top-left-radius:8px;}"),
        QStringLiteral("#laTitleTxt{color:rgb(0, 0, 0);}"),
        blue ? QStringLiteral("#btnQuit{border-image: url(:/ui/blue/quit.png);}")
             : QStringLiteral("#btnQuit{border-image: url(:/ui/red/quit.png);}"),
        blue ? QStringLiteral("#laTitleName{border-image: url(:/ui/blue/scanner.png);}")
             : QStringLiteral("#laTitleName{border-image: url(:/ui/red/scanner.png);}"),
        QStringLiteral("#laFindTxt{border-color: rgb(255, 255, 255);}"),
        QStringLiteral("#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}"),
    };
    // The area's own sheet would override the window's #wgMsg rule, so it is cleared.
    ui->wgMsg->setStyleSheet(QString());
    ui->la->hide();
    setStyleSheet(rules.join(QString()));
}

void aboutKivScanner::mousePressEvent(QMouseEvent *event)
{
    frame->mousePress(event);
}

void aboutKivScanner::mouseMoveEvent(QMouseEvent *event)
{
    frame->mouseMove(event);
}

void aboutKivScanner::mouseReleaseEvent(QMouseEvent *event)
{
    frame->mouseRelease(event);
}

void aboutKivScanner::on_btnQuit_clicked()
{
    close();
}

void aboutKivScanner::onMinimizeClicked()
{
    frame->minimize();
}

void aboutKivScanner::onMaximizeClicked()
{
    frame->toggleMaximized();
}
