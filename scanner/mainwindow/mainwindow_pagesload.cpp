// Loading of scan results into the page set.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "common/wekcommon.h"
#include "mainwindow/pageImage.h"
#include "mainwindow/pageReduction.h"
#include "mainwindow/scanPages.h"
#include "testSeam.h"
#include "ui_mainwindow.h"

#include <QFileInfo>
#include <QMessageBox>

namespace {
constexpr int kPagePauseMs = 100;
const QString kPdfPlaceholder = QStringLiteral(":/new/prefix/images/pdfView.jpg");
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
// Pages are decoded and listed one after the other: when one fails (whatever
// the cause, memory included) the user is told and the pages before it stay.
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

    const bool tiff = kivpages::isTiffKind(dstFileSuffix);
    const bool pdf = dstFileSuffix == QLatin1String("pdf");
    auto warn = [this](const QString &text) { warnUnlessClosed(text); };
    if (!tiff && !pdf && !kivpages::isPictureKind(dstFileSuffix)) {
        if (dstFileSuffix == QLatin1String("xps") && !listOnly)
            warn(QStringLiteral("xps: ") + uiText.strFileCreateIn + QLatin1Char(' ') + path);
        else
            warn(uiText.strFileNotSupported);
        return false;
    }
    // The box of a file that cannot be read: a TIFF's text alone, a picture's
    // after its path; a page too large to read says so.
    const auto unreadable = [&](const QString &file, bool tooLarge = false) {
        if (tooLarge)
            warn(failureDetail(uiText.strPicTooLarge, file));
        else if (tiff)
            warn(listOnly ? uiText.strOpenPicFail : uiText.strOpenFailNotSupport);
        else
            warn(file + (listOnly ? QStringLiteral(" ") : QString()) + uiText.strOpenFailNotSupport);
        return false;
    };

    listImageNames.clear();
    listShowNames.clear();
    listPreImagesMats.clear();
    listCodeNames.clear();
    listQImages.clear();
    listCurNames.clear();
    listAdjustValues.clear();
    vecPageSizes.clear();

    if (pdf) {
        qImageSrc = QImage(kPdfPlaceholder);
        if (qImageSrc.isNull())
            KIV_LOG_ERROR("pdf placeholder {} does not load", kPdfPlaceholder);
        const QString codeName = listOnly ? QStringLiteral("双击会用默认pdf阅读器打开") : uiText.strPdfDoubleClick;
        listPage(cv::Mat(), codeName, QFileInfo(vecScanFiles.first()).fileName(), QSize(), listOnly);
        return finishPageSet(listOnly);
    }

    const KivScannerParam noParam;
    const KivScannerParam &param = pScanParam ? *pScanParam : noParam;
    const auto ruledFactor = [&](int pageCount) {
        return listOnly ? kivpages::listOnlyReductionFactor(dstFileSuffix, pageCount, param.Resolution)
                        : kivpages::reductionFactor(dstFileSuffix, pageCount, param.Resolution, param.ColorMode,
                                                    param.OriginalSource);
    };
    // A picture scan's factor follows its file count, known before any file
    // is read.
    if (!tiff)
        iPicScale = ruledFactor(vecScanFiles.size());
    // Every file's header comes first: the factor follows the sizes they
    // hold, whatever their names say they are. Then one page is decoded at a
    // time, a TIFF page reduced as it is decoded, never held at full size.
    kivpages::ScanPages pages(tiff ? QVector<QString>{path} : vecScanFiles, tiff);
    int factor = 1;
    const bool opened = kivguard::guarded("page list headers", [&] {
        if (!pages.open())
            return false;
        factor = kivpages::listedReduction(ruledFactor(pages.pageCount()), pages.shownSizes(), true);
        return true;
    });
    if (!opened)
        return unreadable(pages.failedFile().isEmpty() ? path : pages.failedFile(), pages.tooLarge());
    iPicScale = factor;

    for (int i = 0; i < pages.shownCount(); ++i) {
        // The pause after each page lets a close in: the rest is not listed then.
        if (bClosingWindow)
            return false;
        cv::Mat page;
        const bool decoded = kivguard::guarded("page list", [&] {
            testSeam::injectAllocationFailure("pagelist");
            page = pages.read(i, factor);
            // Colour pages are listed in RGB order (".tiff" ones too); grey
            // pages stay grey.
            kivpages::swapRedBlue(page);
            return !page.empty();
        });
        if (!decoded)
            return unreadable(pages.file(i), pages.tooLarge());
        const QString codeName = listOnly ? tr("原始图_%1").arg(i + 1)
                                    : uiText.strOriImage + QLatin1Char('_') + QString::number(i + 1);
        if (!listPage(page, codeName, QFileInfo(pages.file(i)).fileName(), pages.listedSize(i), listOnly))
            return unreadable(pages.file(i));
    }
    if (pages.pageCount() > kivpages::kMaxShownPages)
        KIV_LOG_WARN("{} pages, only the first {} are shown", pages.pageCount(), kivpages::kMaxShownPages);
    return finishPageSet(listOnly);
}

// Adds one page to the page lists and, unless listOnly, its thumbnail entry.
// False, with the lists as they were, when memory ran out on the way.
bool MainWindow::listPage(const cv::Mat &page, const QString &codeName, const QString &fileName,
                          const QSize &storedSize, bool listOnly)
{
    const int before = listCodeNames.size();
    const bool listed = kivguard::guarded("page list entry", [&] {
        vecPageSizes.append(storedSize);
        getMatImages(page, codeName, fileName, 0, before == 0 ? 0 : -1);
        if (!listOnly)
            getListToShows(before);
        return true;
    });
    if (!listed) {
        keepListedPages(before);
        return false;
    }
    if (!listOnly)
        wekCommon::kivSleepMs(kPagePauseMs);
    return true;
}

// Drops every page from `count` on: the page lists and the list widget hold
// the same pages again after an entry was left half made.
void MainWindow::keepListedPages(int count)
{
    const auto cut = [count](auto &list) {
        while (list.size() > count)
            list.removeLast();
    };
    cut(listPreImagesMats);
    cut(listCodeNames);
    cut(listImageNames);
    cut(listShowNames);
    cut(listQImages);
    cut(listCurNames);
    cut(listAdjustValues);
    cut(vecPageSizes);
    while (ui->listWidgetImages->count() > count)
        delete ui->listWidgetImages->takeItem(ui->listWidgetImages->count() - 1);
}

bool MainWindow::finishPageSet(bool listOnly)
{
    bNeedSave = true;
    strSaveDir.clear();
    if (!listOnly)
        autoShowFirstImage();
    return true;
}
