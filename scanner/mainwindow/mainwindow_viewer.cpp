// Page viewer: shows one page large, opens a scanned PDF in the desktop's
// reader, reports the pointer.
#include "mainwindow.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "common/wekcommon.h"
#include "kivPixItem.h"
#include "mainwindow/pageImage.h"
#include "mainwindow/pageReduction.h"
#include "ui_mainwindow.h"

#include <QColor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QUrl>
#include <opencv2/imgproc.hpp>

namespace {
constexpr int kFullResolution = 1200;
const QString kAdjustedMark = QStringLiteral("light");
} // namespace

void MainWindow::openScanDocument()
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(strLastOutFile)))
        QMessageBox::warning(this, uiText.strTip, uiText.strNoScanFileOrReader);
}

void MainWindow::on_listWidgetImages_itemClicked(QListWidgetItem *item)
{
    if (!item || listPreImagesMats.isEmpty() || !ui->btnScan->isEnabled())
        return;
    if (dstFileSuffix == QLatin1String("pdf")) {
        openScanDocument();
        return;
    }
    const int row = ui->listWidgetImages->row(item);
    if (row < 0 || row >= listPreImagesMats.size() || row >= listImageNames.size() || row >= listCodeNames.size())
        return;
    iCurPageIndex = row;
    showItemImage(listPreImagesMats.at(row), listImageNames.at(row), listCodeNames.at(row));
    showTableView(listPreImagesMats.at(row), listCodeNames.at(row), listImageNames.at(row), row);
}

void MainWindow::autoShowFirstImage()
{
    if (listPreImagesMats.isEmpty() || listImageNames.isEmpty() || listCodeNames.isEmpty() ||
        ui->btnScan->isEnabled())
        return;
    if (dstFileSuffix == QLatin1String("pdf")) {
        if (wekCommon::getAutoShowPdf().toUpper() == QLatin1String("YES"))
            openScanDocument();
        return;
    }
    if (wekCommon::getAutoShowJpg().toUpper() != QLatin1String("YES"))
        return;
    showItemImage(listPreImagesMats.at(0), listImageNames.at(0), listCodeNames.at(0));
    showTableView(listPreImagesMats.at(0), listCodeNames.at(0), listImageNames.at(0), 0);
}

void MainWindow::showItemImage(cv::Mat mat, QString imageName, QString codeName)
{
    Q_UNUSED(imageName);
    const int i = iCurPageIndex;
    if (i < 0 || i >= listAdjustValues.size() || i >= listCurNames.size() || i >= listImageNames.size()) {
        KIV_LOG_ERROR("no page {} to show", i);
        return;
    }
    delete pPixItem;
    pPixItem = nullptr;
    delete pScene;
    pScene = nullptr;

    const QStringList adjust = listAdjustValues.at(i).split(QLatin1Char(';'), Qt::KeepEmptyParts);
    ui->hSliderLight->setValue(adjust.value(0).toInt());
    ui->hSliderSharpness->setValue(adjust.value(1).toInt());

    // Memory for the page's copies and pictures can run out: the view then
    // stays empty, as for a page that cannot be shown.
    const bool shown = kivguard::guarded("page viewer", [&] { return showPagePicture(mat, codeName); });
    if (!shown && pPixItem && !pPixItem->scene()) {
        delete pPixItem;
        pPixItem = nullptr;
    }
}

// Steps 3 on of showing a page: the picture chosen and put in a new scene.
// False when there is nothing to show.
bool MainWindow::showPagePicture(const cv::Mat &mat, const QString &codeName)
{
    const int i = iCurPageIndex;
    // The view shares the listed page's pixels: nothing writes into them, and
    // a second full copy of the page would be held for every page shown.
    if (!bLocalPic)
        matCurPic = mat;
    // The window parents the scene only so it goes with the window; every
    // show and clearing deletes it itself.
    pScene = new QGraphicsScene(this);

    if (listCurNames.at(i) == listImageNames.at(i)) {
        if (bLocalPic) {
            // The picture opened from disk (or its turned copy) is already
            // in qImageSrc; the output folder may hold an unrelated file of
            // the same name.
            if (qImageSrc.isNull() && wekCommon::isLoongarch())
                qImageSrc = kivpages::wrapMat(matCurPic);
        } else {
            // Full-resolution pages are shown from the produced file that
            // holds the page (all TIFF pages are in the first).
            const bool fullResolution = pScanParam && pScanParam->Resolution == kFullResolution;
            const int fileIndex = kivpages::isTiffKind(dstFileSuffix) ? 0 : i;
            const QString path = fullResolution ? vecScanFiles.value(fileIndex, vecScanFiles.value(0))
                                                : strOutPutPath + QLatin1Char('/') + listImageNames.at(i);
            const bool tiffFile = kivpages::isTiffKind(QFileInfo(path).suffix());
            // TIFF pages are not read on Loongson machines.
            QImage picture = tiffFile && wekCommon::isLoongarch() ? QImage() : kivpages::readShownPage(path, tiffFile ? i : 0);
            if (tiffFile && !vecTiffImages.isEmpty())
                picture = vecTiffImages.value(i);
            if (!picture.isNull()) {
                qImageSrc = picture;
            } else {
                if (matCurPic.channels() > 1 && codeName.contains(isOpecvPic)) {
                    // Swapped in a copy of its own, so the listed page stays.
                    matCurPic = matCurPic.clone();
                    kivpages::swapRedBlue(matCurPic);
                }
                qImageSrc = kivpages::wrapMat(matCurPic);
            }
        }
    } else if (listCurNames.at(i).contains(kAdjustedMark)) {
        qImageSrc = listQImages.value(i);
    } else {
        qImageSrc = kivpages::wrapMat(matCurPic);
    }

    if (qImageSrc.isNull()) {
        KIV_LOG_WARN("qImageSrc is null");
        return false;
    }
    pixmapSrc = QPixmap::fromImage(qImageSrc, Qt::NoFormatConversion);
    if (pixmapSrc.isNull()) {
        KIV_LOG_WARN("pixmapSrc is null");
        return false;
    }

    pPixItem = new kivPixItem(&pixmapSrc);
    QGraphicsView *view = ui->graphicsView;
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setTransform(QTransform(matrixView));
    pScene->addItem(pPixItem);
    fitPixItemInView();
    return true;
}

void MainWindow::fitPixItemInView()
{
    QGraphicsView *view = ui->graphicsView;
    const int w = view->width();
    const int h = view->height();
    pPixItem->setQGraphicsViewWH(w, h);
    view->setSceneRect(-(w / 2), -(h / 2), w, h);
    view->setScene(pScene);
    view->setFocus(Qt::OtherFocusReason);
    view->setMouseTracking(true);
    connect(pPixItem, &kivPixItem::showPos, this, &MainWindow::showMousePos);
    // Until the pointer moves over the page the label would otherwise keep
    // the form's placeholder or the last page's scale.
    showScale(pPixItem->scale());
}

void MainWindow::showScale(double scale)
{
    ui->labelScaling->setText(uiText.strScale + QStringLiteral(": ") + QString::number(scale * 100, 'f', 2) +
                              QLatin1Char('%'));
}

void MainWindow::showMousePos(QPointF point, QColor color, double scale)
{
    ui->graphicsView->setToolTip(
        QStringLiteral("X:%1,Y:%2,GrayLevel:%3").arg(point.x()).arg(point.y()).arg(color.red()));
    showScale(scale);
}
