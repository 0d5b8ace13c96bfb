// Page rotation and reset.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "kivPixItem.h"
#include "mainwindow/pageImage.h"
#include "mainwindow/pageReduction.h"
#include "picConvert/jpegOutput.h"
#include "picConvert/pictureReader.h"
#include "testSeam.h"
#include "ui_mainwindow.h"

#include <QMessageBox>
#include <QTransform>
#include <new>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace {
constexpr int kSliderMiddle = 50;
// A turn re-encodes the page; the best quality keeps repeated turns close
// to the scan.
constexpr int kTurnQuality = 100;

struct TurnedPage
{
    QImage picture; // the file's picture turned, to be written
    QImage shown;   // that picture as the viewer shows it
    cv::Mat matrix; // the page's matrix turned, listed and shown
    QString refusal; // why the page cannot be turned, told before it is decoded
    bool tooLarge = false; // the page is too large to read whole
};

// The page's file read through the picture reader (a JPEG held to the
// structure rules like every other path), and the page turned a quarter.
// False when the file does not read or is refused. Where memory runs out
// (the reader says so, Qt gives a null picture) it throws std::bad_alloc, so
// that the turn names it.
bool turnPage(const QString &file, const cv::Mat &matrix, bool clockwise, TurnedPage *turned)
{
    testSeam::injectAllocationFailure("rotation");
    picconv::PictureReader reader(file);
    const bool opened = reader.open();
    turned->tooLarge = !opened && reader.tooLarge();
    // The turned page is written as JPEG, sides swapped.
    turned->refusal = opened ? picconv::jpegOutputRefusal(reader.pageSize(0).transposed()) : QString();
    if (!turned->refusal.isEmpty()) {
        KIV_LOG_WARN("turn: {} refused before decoding: {}", file, turned->refusal);
        return false;
    }
    const QImage picture = opened ? reader.readImage(0) : QImage();
    if (picture.isNull() && reader.memoryFailure())
        throw std::bad_alloc();
    if (picture.isNull()) {
        turned->tooLarge = turned->tooLarge || reader.tooLarge();
        KIV_LOG_WARN("turn: {} does not read: {}", file, reader.refusal());
        return false;
    }
    turned->picture = picture.transformed(QTransform().rotate(clockwise ? 90 : -90), Qt::SmoothTransformation);
    if (turned->picture.isNull())
        throw std::bad_alloc();
    turned->shown = turned->picture;
    const int shownReduction = picconv::reductionToFit(turned->picture.size(), kivpages::kMaxShownPixels);
    if (shownReduction > 1)
        turned->shown = turned->picture.scaled(turned->picture.size() / shownReduction, Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation);
    if (turned->shown.isNull())
        throw std::bad_alloc();
    cv::transpose(matrix, turned->matrix);
    cv::flip(turned->matrix, turned->matrix, clockwise ? 1 : 0);
    return true;
}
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

    // Everything that allocates as the page asks comes before the file is
    // replaced: a turn that fails on the way (memory that ran out included)
    // leaves file, matrix and view as they were. Memory that ran out is
    // told; a file that does not read was told when it was listed.
    const auto failed = [&](const QString &reason, const QString &cause) {
        QMessageBox::warning(this, uiText.strWarn,
                             uiText.strSaveFailed + QStringLiteral(": ") + failureDetail(reason, file, cause));
    };
    TurnedPage turned;
    bool noMemory = false;
    if (!kivguard::guarded("page rotation", [&] { return turnPage(file, listPreImagesMats.at(i), clockwise, &turned); },
                           &noMemory)) {
        if (noMemory)
            failed(uiText.strReasonNoMemoryTurn, QString());
        else if (turned.tooLarge)
            failed(uiText.strPicTooLarge, QString());
        else if (!turned.refusal.isEmpty())
            failed(uiText.strReasonNotWritten, turned.refusal);
        return;
    }
    QString cause;
    bool written = false;
    kivguard::guarded("page rotation", [&] {
        written = kivpages::replaceWithPicture(turned.picture, file, kTurnQuality, &cause);
        return written;
    }, &noMemory);
    if (!written) {
        failed(noMemory ? uiText.strReasonNoMemoryTurn : uiText.strReasonNotWritten, noMemory ? QString() : cause);
        return;
    }

    listQImages[i] = QImage();
    listCurNames[i] = listImageNames.at(i);
    listAdjustValues[i] = QStringLiteral("50;50");
    qImageSrc = turned.shown;
    if (i < vecPageSizes.size())
        vecPageSizes[i].transpose();

    if (!picconv::PictureReader(file).open()) {
        KIV_LOG_WARN("turn: {} does not read back", file);
        return;
    }
    listPreImagesMats[i] = turned.matrix;
    matCurPic = turned.matrix;
    showItemImage(matCurPic, listImageNames.at(i), listCodeNames.at(i));
    kivguard::guarded("page rotation", [&] {
        refreshListItem(i);
        return true;
    });
}
