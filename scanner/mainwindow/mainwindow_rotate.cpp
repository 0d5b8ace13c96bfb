// Page rotation and reset.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "kivPixItem.h"
#include "mainwindow/pageImage.h"
#include "mainwindow/pageReduction.h"
#include "picConvert/pictureReader.h"
#include "ui_mainwindow.h"

#include <QMessageBox>
#include <QTransform>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace {
constexpr int kSliderMiddle = 50;
// A turn re-encodes the page; the best quality keeps repeated turns close
// to the scan.
constexpr int kTurnQuality = 100;
} // namespace

void MainWindow::on_btnReset_clicked()
{
    ui->hSliderLight->setValue(kSliderMiddle);
    ui->hSliderSharpness->setValue(kSliderMiddle);
    const int i = iCurPageIndex;
    if (listQImages.isEmpty() || listPreImagesMats.isEmpty() || !pPixItem)
        return;
    if (i < 0 || i >= listQImages.size() || i >= listPreImagesMats.size() || i >= listImageNames.size() ||
        i >= listCurNames.size() || i >= listAdjustValues.size() || i >= listCodeNames.size())
        return;
    listQImages[i] = QImage();
    listCurNames[i] = listImageNames.at(i);
    listAdjustValues[i] = QStringLiteral("50;50");
    listPreImagesMats[i] = matCurPic;
    showItemImage(matCurPic, listImageNames.at(i), listCodeNames.at(i));
}

void MainWindow::on_btnLeftFlip_clicked()
{
    turnShownPage(false);
}

void MainWindow::on_btnRIghtFlip_clicked()
{
    turnShownPage(true);
}

// Turns the shown page by 90 degrees: its file is rewritten turned and its
// matrix replaced. The file is replaced only once the turned picture is
// completely written; a failed write leaves file, matrix and view as they
// were and tells the user.
void MainWindow::turnShownPage(bool clockwise)
{
    if (pixmapSrc.isNull())
        return;
    const int i = iCurPageIndex;
    if (i < 0 || i >= listPreImagesMats.size() || i >= listImageNames.size() || i >= listCodeNames.size() ||
        i >= listCurNames.size() || i >= listQImages.size() || i >= listAdjustValues.size())
        return;
    // The pages of other kinds share one multi-page file or are documents:
    // rewriting them as one turned picture would lose pages.
    if (!kivpages::isRotatableKind(dstFileSuffix)) {
        KIV_LOG_WARN("{} pages are not turned", dstFileSuffix);
        return;
    }
    const QString file = bLocalPic ? strLocalPicPath : strOutPutPath + QLatin1Char('/') + listImageNames.at(i);

    const QImage picture = picconv::readPicture(file);
    if (picture.isNull()) {
        KIV_LOG_WARN("turn: {} does not read", file);
        return;
    }
    const QImage turned = picture.transformed(QTransform().rotate(clockwise ? 90 : -90), Qt::SmoothTransformation);
    if (turned.isNull())
        return;
    QString cause;
    if (!kivpages::replaceWithPicture(turned, file, kTurnQuality, &cause)) {
        QMessageBox::warning(this, uiText.strWarn,
                             uiText.strSaveFailed + QStringLiteral(": ")
                                 + failureDetail(uiText.strReasonNotWritten, file, cause));
        return;
    }

    listQImages[i] = QImage();
    listCurNames[i] = listImageNames.at(i);
    listAdjustValues[i] = QStringLiteral("50;50");
    qImageSrc = turned;
    const int shownReduction = picconv::reductionToFit(turned.size(), kivpages::kMaxShownPixels);
    if (shownReduction > 1)
        qImageSrc = turned.scaled(turned.size() / shownReduction, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    if (!picconv::PictureReader(file).open()) {
        KIV_LOG_WARN("turn: {} does not read back", file);
        return;
    }
    cv::Mat page;
    cv::transpose(listPreImagesMats.at(i), page);
    cv::flip(page, page, clockwise ? 1 : 0);
    listPreImagesMats[i] = page;
    matCurPic = page.clone();
    showItemImage(matCurPic, listImageNames.at(i), listCodeNames.at(i));
    refreshListItem(i);
}
