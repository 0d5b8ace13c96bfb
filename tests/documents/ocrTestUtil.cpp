/*
 * Test helpers for OCR. OcrWorkerHarness runs a thCreateOcr on its own QThread and records each
 * sendCreateOcrResult in a QSignalSpy, so tests can start runs, wait for answers and read the
 * latest answer's arguments. The other helpers list a folder, render grey text pages and write
 * multi-page 8-bit grey TIFFs; any page that is not already Grayscale8 is written with LZW data
 * that cannot be decoded.
 */
#include "ocrTestUtil.h"

#include "ocr/thCreateOcr.h"
#include "textPage.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSignalSpy>

#include <tiffio.h>

#include <vector>

// The worker is created without a parent so that it can be moved to the thread; deleteLater
// removes it once the thread finishes.
OcrWorkerHarness::OcrWorkerHarness() : worker(new thCreateOcr(nullptr))
{
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    spy = new QSignalSpy(worker, &thCreateOcr::sendCreateOcrResult);
    thread.start(QThread::InheritPriority);
}

// The thread's finished signal is what deletes the worker, so the wait keeps it alive until then.
OcrWorkerHarness::~OcrWorkerHarness()
{
    delete spy;
    thread.quit();
    thread.wait();
}

void OcrWorkerHarness::init(const QVector<QString> &files)
{
    worker->init(files);
}

void OcrWorkerHarness::requestStop()
{
    worker->stopCreateOcr();
}

void OcrWorkerHarness::requestRun()
{
    // Queued, so the run starts on the worker's thread, whereas init and requestStop are called
    // directly from this one.
    QMetaObject::invokeMethod(worker, &thCreateOcr::getMsgStartCreateOcr, Qt::QueuedConnection);
}

void OcrWorkerHarness::start(const QVector<QString> &files)
{
    init(files);
    requestRun();
}

bool OcrWorkerHarness::waitForResult(int timeoutMs)
{
    const int before = spy->count();
    // The count check also accepts a result that arrived even though wait reported a time-out.
    return spy->wait(timeoutMs) || spy->count() > before;
}

int OcrWorkerHarness::resultCount() const
{
    return spy->count();
}

bool OcrWorkerHarness::lastOk() const
{
    // The arguments are read as ok, file and reason at indices 0, 1 and 2; with no result yet they
    // give false, an empty string and -1.
    return spy->isEmpty() ? false : spy->last().at(0).toBool();
}

QString OcrWorkerHarness::lastFile() const
{
    return spy->isEmpty() ? QString() : spy->last().at(1).toString();
}

int OcrWorkerHarness::lastReason() const
{
    return spy->isEmpty() ? -1 : spy->last().at(2).toInt();
}

QStringList filesIn(const QString &folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    return files;
}

QImage greyTextPage(const QString &scratchJpeg, const QStringList &lines, const QSize &size, int pixelSize)
{
    if (!renderTextPage(scratchJpeg, lines, size, pixelSize))
        return QImage();
    const QImage page(scratchJpeg);
    QFile::remove(scratchJpeg);
    return page.convertToFormat(QImage::Format_Grayscale8);
}

namespace {

bool writeTiffPage(TIFF *tiff, const QImage &page, int index, int count)
{
    const bool intact = page.format() == QImage::Format_Grayscale8;
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    const auto width = static_cast<uint32_t>(grey.width());
    const auto height = static_cast<uint32_t>(grey.height());
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(index), static_cast<uint16_t>(count));
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(1));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One strip holds all rows, so a damaged page is a single raw strip 0 marked as LZW.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, intact ? COMPRESSION_NONE : COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0F);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0F);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (!intact) {
        // Codes beyond any table LZW can have built.
        QByteArray damaged(4096, char(0xff));
        if (TIFFWriteRawStrip(tiff, 0, damaged.data(), damaged.size()) < 0)
            return false;
        return TIFFWriteDirectory(tiff) != 0;
    }
    for (uint32_t y = 0; y < height; ++y) {
        // TIFFWriteScanline takes a non-const buffer, hence the cast on the image's constant row.
        void *row = const_cast<uchar *>(grey.constScanLine(static_cast<int>(y)));
        if (TIFFWriteScanline(tiff, row, y, 0) < 0)
            return false;
    }
    // Writing the directory ends this page, so the next page starts a new one.
    return TIFFWriteDirectory(tiff) != 0;
}

} // namespace

bool writeTiffPages(const QString &path, const QVector<QImage> &pages)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    bool written = true;
    // Stops at the first page that fails but still closes the file; an empty list writes no page
    // and returns true.
    for (int i = 0; i < pages.size() && written; ++i)
        written = writeTiffPage(tiff, pages.at(i), i, static_cast<int>(pages.size()));
    TIFFClose(tiff);
    return written;
}
