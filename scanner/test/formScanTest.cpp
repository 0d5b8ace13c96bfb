/*
 * Builds the verdict window from its generated form: the constructor retranslates it with the
 * language wekCommon reports, fixes the button to the window's size and marks the window for
 * deletion on close. init must then be called to set the button's colour, text and large font.
 * Clicking the button closes the window.
 */
#include "test/formScanTest.h"
#include "ui_formScanTest.h"

#include "common/uiTranslator.h"
#include "common/wekcommon.h"

#include <QFont>
#include <QKeySequence>

formScanTest::formScanTest(QWidget *parent) : QWidget(parent), ui(new Ui::formScanTest)
{
    ui->setupUi(this);
    uiTranslator::applyWith(wekCommon::getLanguageShow(), [this] { ui->retranslateUi(this); });
    setEnterShortcut();
    // setFixedSize keeps the button at the size the form gave the window at construction, so later
    // resizing of the window leaves the button unchanged.
    ui->btnTest->setFixedSize(size());
    setAttribute(Qt::WA_DeleteOnClose);
}

formScanTest::~formScanTest()
{
    delete ui;
}

void formScanTest::init(int result)
{
    setWindowModality(Qt::WindowModal);
    setWindowFlags(Qt::WindowMinMaxButtonsHint);
    setWindowFlags(Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("background-image:url(:/image/%1.png);").arg(1));

    QFont font = ui->btnTest->font();
    font.setPixelSize(200);
    ui->btnTest->setFont(font);
    // Any nonzero result counts as a failure, positive as well as negative, so the scan test's -1
    // gives the red NG.
    if (result != 0) {
        ui->btnTest->setStyleSheet(QStringLiteral("color:rgb(255,0,0)"));
        ui->btnTest->setText(QStringLiteral("NG"));
    } else {
        ui->btnTest->setStyleSheet(QStringLiteral("color:rgb(0,0,255)"));
        ui->btnTest->setText(QStringLiteral("OK"));
    }
    // A button's new text brings its own mnemonic shortcut in place of ours.
    setEnterShortcut();
}

void formScanTest::setEnterShortcut()
{
    // The keypad's Enter only; Return is left alone.
    ui->btnTest->setShortcut(QKeySequence(Qt::Key_Enter));
}

void formScanTest::on_btnTest_clicked()
{
    // Because WA_DeleteOnClose is set, closing also deletes the window and, through the
    // destructor, its ui.
    close();
}
