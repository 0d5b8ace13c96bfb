/*
 * Puts the continue-or-finish question of a continuous scan in a single frameless,
 * application-modal window, made with no parent on the first getInstance call. Either button
 * closes the window and then emits sendUiChooseResult with scanContinue or scanEnd. A close by the
 * window manager while the window is shown hides it and emits scanEnd. The texts are translated
 * once, in the constructor, from the configured language.
 */
#include "formScanContiue.h"

#include "common/kivLog.h"
#include "common/kivResources.h"
#include "common/loadStyle.h"
#include "common/uiTranslator.h"
#include "common/wekcommon.h"
#include "ui_formScanContiue.h"

#include <QCloseEvent>

namespace {
formScanContiue *m_instance = nullptr;
const QString kScanContinue = QStringLiteral("scanContinue");
const QString kScanEnd = QStringLiteral("scanEnd");
} // namespace

formScanContiue *formScanContiue::getInstance()
{
    if (!m_instance) {
        KIV_LOG_INFO("new formScanContiue...");
        m_instance = new formScanContiue(nullptr);
    } else {
        KIV_LOG_INFO("not new formScanContiue...");
    }
    return m_instance;
}

formScanContiue::formScanContiue(QWidget *parent) : QWidget(parent), ui(new Ui_formScanContiue)
{
    initKivResources();
    ui->setupUi(this);
    loadStyle(QStringLiteral(":/new/prefix/qss/lightblue.css"));
    // The size is fixed at the size the designed form gives it.
    setFixedSize(width(), height());
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_ShowModal);
    initLanguageShow();
}

formScanContiue::~formScanContiue()
{
    delete ui;
}

void formScanContiue::loadStyle(const QString &path)
{
    ::loadStyle(this, path);
}

void formScanContiue::initLanguageShow()
{
    const QString language = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", language);
    KIV_LOG_INFO("lan path is {}", uiTranslator::filePathFor(language));
    const bool loaded = uiTranslator::applyWith(language, [this] { ui->retranslateUi(this); });
    KIV_LOG_INFO("bload is {}", loaded);
}

void formScanContiue::on_btnScanYes_clicked()
{
    KIV_LOG_INFO("scanContinue...");
    answer(kScanContinue);
}

void formScanContiue::on_btnScanNo_clicked()
{
    KIV_LOG_INFO("scanEnd...");
    answer(kScanEnd);
}

// The window is closed before the signal is sent. That close is not spontaneous, so closeEvent
// returns without sending a second answer.
void formScanContiue::answer(const QString &choice)
{
    close();
    emit sendUiChooseResult(choice);
}

void formScanContiue::closeEvent(QCloseEvent *event)
{
    // The close is always accepted. A spontaneous close of a window that is already hidden sends
    // nothing, so one shown question gets at most one answer from here.
    event->accept();
    // Only a close from outside the program (the window manager) is an
    // answer of its own; the buttons answer themselves.
    if (!event->spontaneous() || !isVisible())
        return;
    KIV_LOG_INFO("formScanContiue closed by the window manager: scanEnd");
    hide();
    emit sendUiChooseResult(kScanEnd);
}
