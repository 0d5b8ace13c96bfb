// Loading of scan results into the page set.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "mainwindow/pageImage.h"
#include "mainwindow/pageReduction.h"
#include "picConvert/pictureReader.h"
#include "ui_mainwindow.h"

#include <QFileInfo>
#include <QMessageBox>
#include <memory>
#include <vector>

namespace {
constexpr int kPagePauseMs = 100;
const QString kPdfPlaceholder = QStringLiteral(":/new/prefix/images/pdfView.jpg");

QVector<QSize> firstSizes(const picconv::PictureReader &reader, int count)
{
    QVector<QSize> sizes;
    for (int i = 0; i < count; ++i)
        sizes.append(reader.pageSize(i));
    return sizes;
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
    const auto ruledFactor = [&](int pageCount) {
        return listOnly ? kivpages::listOnlyReductionFactor(dstFileSuffix, pageCount, param.Resolution)
                        : kivpages::reductionFactor(dstFileSuffix, pageCount, param.Resolution, param.ColorMode,
                                                    param.OriginalSource);
    };

    QList<cv::Mat> pages;
    int pageCount = 0;
    if (tiff) {
        // Page by page, each reduced as it is decoded: only one page is
        // decoded at a time, and never held at full size when reduced.
        picconv::PictureReader reader(path);
        if (!reader.open()) {
            warn(listOnly ? uiText.strOpenPicFail : uiText.strOpenFailNotSupport);
            return false;
        }
        pageCount = reader.pageCount();
        const int shown = qMin(pageCount, kivpages::kMaxShownPages);
        const int factor = kivpages::listedReduction(ruledFactor(pageCount), firstSizes(reader, shown), true);
        for (int i = 0; i < shown; ++i) {
            const cv::Mat page = reader.readMatrix(i, factor, picconv::PictureReader::Matrix::AnyColour);
            if (page.empty())
                break;
            pages << page;
        }
        if (pages.isEmpty()) {
            warn(listOnly ? uiText.strOpenPicFail : uiText.strOpenFailNotSupport);
            return false;
        }
        iPicScale = factor;
    } else if (kivpages::isPictureKind(dstFileSuffix)) {
        pageCount = vecScanFiles.size();
        const int shown = qMin(pageCount, kivpages::kMaxShownPages);
        // Every file's header first: the factor follows the sizes they hold,
        // whatever their names say they are.
        iPicScale = ruledFactor(pageCount);
        std::vector<std::unique_ptr<picconv::PictureReader>> readers;
        QVector<QSize> sizes;
        for (int i = 0; i < shown; ++i) {
            const QString &file = vecScanFiles.at(i);
            readers.push_back(std::make_unique<picconv::PictureReader>(file));
            if (!readers.back()->open()) {
                warn(file + (listOnly ? QStringLiteral(" ") : QString()) + uiText.strOpenFailNotSupport);
                return false;
            }
            sizes.append(readers.back()->pageSize(0));
        }
        const int factor = kivpages::listedReduction(iPicScale, sizes, true);
        iPicScale = factor;
        for (int i = 0; i < shown; ++i) {
            const cv::Mat page = readers.at(size_t(i))->readMatrix(0, factor, picconv::PictureReader::Matrix::Colour);
            readers.at(size_t(i)).reset();
            if (page.empty()) {
                warn(vecScanFiles.at(i) + (listOnly ? QStringLiteral(" ") : QString()) + uiText.strOpenFailNotSupport);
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
        // The pause below lets a close in: the rest is not listed then.
        if (bClosingWindow)
            return false;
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
