// OCR to searchable PDF and text.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "dialogMessagebox.h"
#include "ocr/ocrGenerator.h"
#include "ocr/thCreateOcr.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

namespace {
// The waiting box's text sits below an empty line, indented.
constexpr int kWaitTextIndent = 14;
} // namespace

// Only a jpg, jpeg, tif or tiff suffix passes. QStringList::contains compares case-sensitively
// here, so "scan.TIF" has suffix "TIF", is refused, and the user is told to scan first.
bool MainWindow::acceptPictureScan(const QString &path)
{
    static const QStringList kPictureSuffixes{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"),
                                              QStringLiteral("tiff")};
    if (kPictureSuffixes.contains(QFileInfo(path).suffix()))
        return true;
    KIV_LOG_WARN("请先扫描生成 jpeg/tif 图片 {}", path);
    showMessagebox(uiText.strMessage, uiText.strScanImageFirst);
    return false;
}

// The steps run in this order: refuse while a run is busy, check that the last scan file exists
// and is a picture, disable the button, show a wait box, then hand the whole scan's file list to
// the OCR worker on its thread. The result comes back through doShowCreateOcrResult, which clears
// the busy flag and enables the button again.
void MainWindow::on_btnOcr_clicked()
{
    if (bIsCreatingOcr) {
        QMessageBox::information(this, uiText.strMessage, uiText.strCreatingOcr, QMessageBox::Ok);
        return;
    }
    KIV_LOG_INFO("ocr source file is {}", strLastOutFile);
    if (!QFileInfo(strLastOutFile).isFile()) {
        KIV_LOG_WARN("file not exist {}", strLastOutFile);
        QMessageBox::information(this, uiText.strMessage, uiText.strFileNotExist + QLatin1Char(' ') + strLastOutFile,
                                 QMessageBox::Ok);
        return;
    }
    // Only the first file is checked; the run takes every file of the scan.
    if (!acceptPictureScan(strLastOutFile))
        return;

    ui->btnOcr->setEnabled(false);
    // Lets the disabled button repaint before the work begins.
    QCoreApplication::processEvents();

    // A wait box left from an earlier run is deleted before the new one replaces it.
    if (pOcrWaitBox)
        delete pOcrWaitBox;
    else
        KIV_LOG_INFO("new dialog ocr ui");
    pOcrWaitBox = new dialogMessagebox(nullptr);
    pOcrWaitBox->Show(0, uiText.strTip,
                      QStringLiteral("\n \n") + QString(kWaitTextIndent, QLatin1Char(' ')) + uiText.strCreatingOcr2);
    KIV_LOG_INFO("show ocr ui after do ocr task");

    // The worker is given the file list before its thread starts and before the start signal is
    // emitted.
    pCreateOcr->init(vecScanFiles);
    pOcrThread->start(QThread::InheritPriority);
    emit doStartCreateOcr();
    // Stays true until doShowCreateOcrResult clears it; until then another click only shows the
    // busy message.
    bIsCreatingOcr = true;
}

// Does nothing when no box is open. Nulling the pointer lets a later click or a repeated call see
// that no box remains.
void MainWindow::closeOcrWaitBox()
{
    if (!pOcrWaitBox)
        return;
    KIV_LOG_INFO("do close ocr ui");
    pOcrWaitBox->CLoseEx();
    delete pOcrWaitBox;
    pOcrWaitBox = nullptr;
}

// The box is closed, the flag cleared and the button enabled even when the window is closing, so
// the state is reset whether or not a result is shown.
void MainWindow::doShowCreateOcrResult(bool isOK, QString strFile, int reason)
{
    KIV_LOG_INFO("get ocr result");
    closeOcrWaitBox();
    bIsCreatingOcr = false;
    ui->btnOcr->setEnabled(true);
    // A run stopped by the close has nobody left to tell.
    if (bClosingWindow)
        return;

    if (isOK)
        QMessageBox::warning(nullptr, uiText.strTip, QStringLiteral("ocr ") + uiText.strSaveIn + strFile,
                             QMessageBox::Ok);
    else
        QMessageBox::warning(nullptr, uiText.strMessage,
                             QStringLiteral("ocr ") + uiText.strFileGenFailed + QStringLiteral(": ")
                                 + ocrFailureDetail(reason, strFile),
                             QMessageBox::Ok);
}

// Turns the worker's reason code into text. OcrNoPictures gives no file name, and any code not
// listed, including unknown values, falls to the not-written reason with the file.
QString MainWindow::ocrFailureDetail(int reason, const QString &file) const
{
    switch (reason) {
    case ocrGenerator::OcrNoPictures:
        return failureDetail(uiText.strReasonNoPictures);
    case ocrGenerator::OcrNoEngine:
        return failureDetail(uiText.strReasonOcrData, file);
    case ocrGenerator::OcrPictureUnreadable:
        return failureDetail(uiText.strReasonUnreadable, file);
    case ocrGenerator::OcrNoMemory:
        return failureDetail(uiText.strReasonNoMemory, file);
    case ocrGenerator::OcrPictureTooLarge:
        return failureDetail(uiText.strPicTooLarge, file);
    default:
        return failureDetail(uiText.strReasonNotWritten, file);
    }
}
