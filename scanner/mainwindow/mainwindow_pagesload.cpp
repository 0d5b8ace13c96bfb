// Loading of scan results into the page set.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "mainwindow/pageImage.h"
#include "mainwindow/pageReduction.h"
#include "ui_mainwindow.h"

#include <QFileInfo>
#include <QMessageBox>
#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace {
constexpr int kPagePauseMs = 100;
const QString kPdfPlaceholder = QStringLiteral(":/new/prefix/images/pdfView.jpg");

// One page of a multi-page TIFF; an empty matrix when it does not read.
cv::Mat tiffPage(const std::string &path, int index)
{
    std::vector<cv::Mat> pages;
    try {
        if (!cv::imreadmulti(path, pages, index, 1, cv::IMREAD_ANYCOLOR) || pages.empty())
            return cv::Mat();
    } catch (const cv::Exception &ex) {
        KIV_LOG_ERROR("tiff page {} does not read: {}", index, ex.what());
        return cv::Mat();
    }
    return pages.front();
}

int tiffPageCount(const std::string &path)
{
    try {
        return static_cast<int>(cv::imcount(path, cv::IMREAD_ANYCOLOR));
    } catch (const cv::Exception &ex) {
        KIV_LOG_ERROR("tiff pages not counted: {}", ex.what());
        return 0;
    }
}

} // namespace

bool MainWindow::startImageProc(QString path)
{
    return loadPageSet(path, false);
}

void MainWindow::enableRotationFor(const QString &suffix)
{
    const bool rotatable = kivpages::isRotatableKind(suffix);
    ui->btnLeftFlip->setEnabled(rotatable);
    ui->btnRIghtFlip->setEnabled(rotatable);
}

// Reads the produced files of vecScanFiles (path is the first and decides
// the kind) into the page set. listOnly loads for the threaded variant:
// smaller matrices, its own names and texts, no thumbnails and no show.
bool MainWindow::loadPageSet(const QString &path, bool listOnly)
{
    clearAllPic();
    if (vecScanFiles.isEmpty()) {
        KIV_LOG_INFO("please scan again");
        return false;
    }
    vecTiffImages.clear();
    const QFileInfo first(path);
    strDstFileBaseName = first.baseName();
    dstFileSuffix = first.suffix();
    enableRotationFor(dstFileSuffix);

    const KivScannerParam noParam;
    const KivScannerParam &param = pScanParam ? *pScanParam : noParam;
    const bool tiff = kivpages::isTiffKind(dstFileSuffix);
    const bool pdf = dstFileSuffix == QLatin1String("pdf");
    auto warn = [this](const QString &text) { QMessageBox::warning(nullptr, uiText.strWarn, text); };

    QList<cv::Mat> pages;
    int pageCount = 0;
    if (tiff) {
        // Page by page: only one full-size page is held at a time.
        const std::string local = kivpages::localPath(path);
        pageCount = tiffPageCount(local);
        const int factor = listOnly ? kivpages::listOnlyReductionFactor(dstFileSuffix, pageCount, param.Resolution)
                                    : kivpages::reductionFactor(dstFileSuffix, pageCount, param.Resolution,
                                                                param.ColorMode, param.OriginalSource);
        for (int i = 0; i < pageCount && i < kivpages::kMaxShownPages; ++i) {
            const cv::Mat page = tiffPage(local, i);
            if (page.empty())
                break;
            pages << kivpages::reducedPage(page, factor);
        }
        if (pages.isEmpty()) {
            warn(listOnly ? uiText.strOpenPicFail : uiText.strOpenFailNotSupport);
            return false;
        }
        iPicScale = factor;
    } else if (kivpages::isPictureKind(dstFileSuffix)) {
        pageCount = vecScanFiles.size();
        const int factor = listOnly ? kivpages::listOnlyReductionFactor(dstFileSuffix, pageCount, param.Resolution)
                                    : kivpages::reductionFactor(dstFileSuffix, pageCount, param.Resolution,
                                                                param.ColorMode, param.OriginalSource);
        iPicScale = factor;
        for (int i = 0; i < pageCount && i < kivpages::kMaxShownPages; ++i) {
            const QString &file = vecScanFiles.at(i);
            const cv::Mat page = kivpages::readReducedColourPage(file, factor);
            if (page.empty()) {
                warn(file + (listOnly ? QStringLiteral(" ") : QString()) + uiText.strOpenFailNotSupport);
                return false;
            }
            pages << page;
        }
    } else if (pdf) {
        qImageSrc = QImage(kPdfPlaceholder);
        if (qImageSrc.isNull())
            KIV_LOG_ERROR("pdf placeholder {} does not load", kPdfPlaceholder);
        pageCount = 1;
        pages << cv::Mat();
    } else if (dstFileSuffix == QLatin1String("xps") && !listOnly) {
        warn(QStringLiteral("xps: ") + uiText.strFileCreateIn + QLatin1Char(' ') + path);
        return false;
    } else {
        warn(uiText.strFileNotSupported);
        return false;
    }

    listImageNames.clear();
    listShowNames.clear();
    listPreImagesMats.clear();
    listCodeNames.clear();
    listQImages.clear();
    listCurNames.clear();
    listAdjustValues.clear();

    const QString tiffName = QFileInfo(vecScanFiles.first()).fileName();
    for (int i = 0; i < pages.size(); ++i) {
        cv::Mat page = pages.at(i);
        QString codeName;
        if (pdf)
            codeName = listOnly ? QStringLiteral("双击会用默认pdf阅读器打开") : uiText.strPdfDoubleClick;
        else if (listOnly)
            codeName = tr("原始图_%1").arg(i + 1);
        else
            codeName = uiText.strOriImage + QLatin1Char('_') + QString::number(i + 1);
        // Colour pages are listed in RGB order (".tiff" ones too); grey pages
        // stay grey.
        kivpages::swapRedBlue(page);
        const QString fileName = tiff ? tiffName : QFileInfo(vecScanFiles.at(i)).fileName();
        getMatImages(page, codeName, fileName, 0, i == 0 ? 0 : -1);
        if (!listOnly) {
            getListToShows(i);
            wekCommon::kivSleepMs(kPagePauseMs);
        }
    }
    if (pageCount > kivpages::kMaxShownPages)
        KIV_LOG_WARN("{} pages, only the first {} are shown", pageCount, kivpages::kMaxShownPages);

    bNeedSave = true;
    strSaveDir.clear();
    if (!listOnly)
        autoShowFirstImage();
    return true;
}
