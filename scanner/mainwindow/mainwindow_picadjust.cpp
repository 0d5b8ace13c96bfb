// Brightness and contrast adjustment of the shown page.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "kivPixItem.h"
#include "ui_mainwindow.h"

#include <QGraphicsScene>
#include <QPixmap>

namespace {
// The processing type stored in iPicProcType and sent with every slider job.
constexpr int kBrightnessAndContrast = 3;
} // namespace

void MainWindow::on_hSliderLight_sliderReleased()
{
    lightSharpnessImage();
}

void MainWindow::on_hSliderSharpness_sliderReleased()
{
    lightSharpnessImage();
}

// Both sliders share this handler: each release sends the current light and sharpness values
// together, and records them as "light;sharpness" for the shown page, e.g. 60 and 40 give "60;40".
void MainWindow::lightSharpnessImage()
{
    // Set before the empty check, so the type changes even when no page is listed.
    iPicProcType = kBrightnessAndContrast;
    if (listPreImagesMats.isEmpty())
        return;

    IMAGE_INFO job;
    job.image = qImageSrc;
    job.type = iPicProcType;
    job.value1 = ui->hSliderLight->value();
    job.value2 = ui->hSliderSharpness->value();
    if (iCurPageIndex >= 0 && iCurPageIndex < listAdjustValues.size())
        listAdjustValues.replace(iCurPageIndex, QStringLiteral("%1;%2").arg(job.value1).arg(job.value2));

    // Every job holds a full copy of the page; a worker that is not running
    // would only pile them up until the window closes.
    if (!picTask.isRunning()) {
        KIV_LOG_INFO("picture worker not running, adjustment {};{} only recorded", job.value1, job.value2);
        return;
    }
    picTask.InsertImg(job);
}

void MainWindow::recvShowPicSignal(QImage image)
{
    if (listPreImagesMats.isEmpty() || !pPixItem || !pScene)
        return;
    if (iCurPageIndex < 0 || iCurPageIndex >= listImageNames.size() || iCurPageIndex >= listQImages.size()
        || iCurPageIndex >= listCurNames.size())
        return;

    // The prefix is built from the unadjusted name, so repeated adjustments never stack prefixes.
    const QString name = QStringLiteral("light-contrast-") + listImageNames.at(iCurPageIndex);
    KIV_LOG_INFO("strName is {}", name);
    listQImages.replace(iCurPageIndex, image);
    listCurNames.replace(iCurPageIndex, name);

    QPixmap pixmap = QPixmap::fromImage(image, Qt::NoFormatConversion);
    // The new item is made before clear(), which deletes the scene's old item, not this one.
    pPixItem = new kivPixItem(&pixmap);
    pScene->clear();
    pScene->addItem(pPixItem);
    fitPixItemInView();
}
