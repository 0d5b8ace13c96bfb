/*
 * Builds the add-device form and sets its texts through the translator for the configured UI
 * language; the Yes and No handlers are empty.
 */
#include "formDevice.h"
#include "ui_formDevice.h"

#include "common/kivLog.h"
#include "common/uiTranslator.h"
#include "common/wekcommon.h"

formDevice::formDevice(QWidget *parent) : QWidget(parent), ui(new Ui::formDevice)
{
    ui->setupUi(this);
    initLanguageShow();
}

formDevice::~formDevice()
{
    delete ui;
}

void formDevice::initLanguageShow()
{
    const QString language = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", language);
    uiTranslator::applyWith(language, [this] { ui->retranslateUi(this); });
}

void formDevice::on_btnYes_clicked() {}

void formDevice::on_btnNo_clicked() {}
