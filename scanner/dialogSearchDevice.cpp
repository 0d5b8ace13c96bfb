/*
 * Sets up the frameless, translucent search popup. It loads the resource images, styles the popup
 * for the skin type read from wekCommon, then applies the plain-white switch and the translated
 * texts. Mouse press, move and release are handed to a framelessWindow helper, built with the
 * title bar as its drag handle.
 */
#include "dialogSearchDevice.h"
#include "ui_dialogSearchDevice.h"

#include "common/kivLog.h"
#include "common/uiTranslator.h"
#include "common/wekcommon.h"
#include "framelessWindow.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QStringList>

// Q_INIT_RESOURCE must run outside any namespace, hence this file-level function. It runs before
// setupUi() so that the :/ui/ images named in the sheets can be found.
static void initSearchPopupResources()
{
    Q_INIT_RESOURCE(searchDevice);
    Q_INIT_RESOURCE(skin);
}

dialogSearchDevice::dialogSearchDevice(QWidget *parent)
    : QWidget(parent), ui(new Ui::dialogSearchDevice)
{
    initSearchPopupResources();
    ui->setupUi(this);
    frame = new framelessWindow(this, ui->wiTitle, framelessWindow::dragOnlyOptions());
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    uiSkinType = wekCommon::getUiSkinType();
    applySkin();
    initLanguageShow();
}

dialogSearchDevice::~dialogSearchDevice()
{
    delete ui;
}

void dialogSearchDevice::applySkin()
{
    // Skin 0 styles the whole popup and clears the inner widget's sheet. Skin 2 styles only the
    // inner widget. Skin 1 only logs, leaving the form's own sheets.
    switch (uiSkinType) {
    case 0:
        ui->widget->setStyleSheet(QString());
        setStyleSheet(QStringList{
            QStringLiteral("#widget{background: #F0F2F4;border-radius: 10px;}"),
            QStringLiteral("#wiTitle{background: #FFFFFF;border-top-left-radius:10px;border-top-right-radius:10px;}"),
            QStringLiteral("#laTitleName{border-image: url(:/ui/blue/scanner.png);}"),
            QStringLiteral("#laFindUi{border-image: url(:/ui/blue/findDevices.png);}"),
        }.join(QString()));
        break;
    case 1:
        KIV_LOG_WARN("skin use red");
        break;
    case 2:
        // The blue frame picture with the red title icon and search picture.
        KIV_LOG_WARN("skin use red no kiv");
        ui->widget->setStyleSheet(QStringList{
            QStringLiteral("#widget{border-image: url(:/ui/blue/findUi.png);border-radius: 10px;border-style:solid;"
                           "border-width:2px;border-color:rgb(213, 213, 213);}"),
            QStringLiteral("#wiTitle{background-color:rgb(255, 0, 0);border-top-left-radius:10px;"
                           "border-top-right-radius:10px;}"),
            QStringLiteral("#laTitleName{border-image: url(:/ui/red/scanner.png);}"),
            QStringLiteral("#laFindUi{border-image: url(:/ui/red/findDevices.png);}"),
        }.join(QString()));
        break;
    default:
        break; // the form's own sheet stays
    }
}

void dialogSearchDevice::initLanguageShow()
{
    const QString language = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", language);
    // The value is compared upper-cased, so "no" and "No" count too. Because this runs after
    // applySkin(), the white sheet replaces whatever the skin set on the inner widget.
    if (wekCommon::getUiQss().toUpper() == QLatin1String("NO")) {
        KIV_LOG_INFO("dialogSearchDevice set white qss");
        ui->widget->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    }
    if (QFileInfo::exists(uiTranslator::filePathFor(language)))
        qDebug() << "find";
    // The exists() check above only logs; applyWith() runs either way.
    uiTranslator::applyWith(language, [this] { ui->retranslateUi(this); });
}

void dialogSearchDevice::mousePressEvent(QMouseEvent *event)
{
    frame->mousePress(event);
}

void dialogSearchDevice::mouseReleaseEvent(QMouseEvent *event)
{
    frame->mouseRelease(event);
}

void dialogSearchDevice::mouseMoveEvent(QMouseEvent *event)
{
    frame->mouseMove(event);
}

void dialogSearchDevice::closeEvent(QCloseEvent *event)
{
    KIV_LOG_INFO("dialogSearchDevice closeEvent...");
    event->accept();
}
