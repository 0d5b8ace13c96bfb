/*
 * Shows a fixed-size window, centred on the desktop, whose title and one label ask the user to
 * wait while a scan is cancelled. getInstance builds it on its first call, with no parent, and
 * returns that same window on every later call; nothing here deletes it. The texts are set once,
 * in the constructor, from the configured UI language.
 */
#include "formCacelScan.h"

#include "common/kivLog.h"
#include "common/kivResources.h"
#include "common/loadStyle.h"
#include "common/uiLanguage.h"
#include "common/wekcommon.h"
#include "ui_formCacelScan.h"

#include <QApplication>
#include <QDesktopWidget>

namespace {
formCacelScan *instanceCancel = nullptr;
} // namespace

formCacelScan *formCacelScan::getInstance()
{
    if (!instanceCancel) {
        KIV_LOG_INFO("new formCacelScan...");
        instanceCancel = new formCacelScan(nullptr);
    } else {
        KIV_LOG_INFO("not new formCacelScan...");
    }
    return instanceCancel;
}

formCacelScan::formCacelScan(QWidget *parent) : QWidget(parent), ui(new Ui_formCacelScan)
{
    initKivResources();
    ui->setupUi(this);
    loadStyle(this, QStringLiteral(":/new/prefix/qss/lightblue.css"));
    setFixedSize(size());
    // Not frameless: the window manager's frame and title bar stay.
    setWindowFlags(Qt::WindowFullscreenButtonHint);
    initLanguageShow();
    setFixedSize(size());
    const QWidget *desktop = QApplication::desktop();
    move((desktop->width() - width()) / 2, (desktop->height() - height()) / 2);
}

formCacelScan::~formCacelScan()
{
    delete ui;
}

void formCacelScan::initLanguageShow()
{
    const QString language = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", language);
    const UiLanguage shown = uiLanguageOf(language);
    // Each text is given in English, Russian and Chinese, and the language from uiLanguageOf
    // selects among them.
    setWindowTitle(QString::fromUtf8(uiTextOf(shown, "cacel scan", "Отмените сканирование", "取消扫描")));
    ui->label->setText(QString::fromUtf8(uiTextOf(shown, "is cacel scan please wait..........",
                                                  "Отмените сканирование, пожалуйста, подождите...",
                                                  "取消扫描中 请等待..........")));
}
