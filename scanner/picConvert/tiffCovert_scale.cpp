// tiffCovert: enlargement in place for 1200-dpi output.
#include "tiffCovert.h"

#include "common/kivLog.h"
#include "jpegOutput.h"
#include "pageLimits.h"
#include "pageTurn.h"
#include "pictureReader.h"
#include "pixelBudget.h"
#include "stagedFile.h"
#include "tiffCovertSupport.h"
#include "tiffPages.h"

#include <QImageWriter>
#include <opencv2/imgproc.hpp>

#include <exception>
#include <functional>
#include <new>

using picconv::suffixOf;

namespace {
constexpr double kCmPerInch = 2.54;

// Dots per metre of `density` dots per unit (1 inch, 2 cm).
int dotsPerMetre(int unit, int density)
{
    // Unit 1 counts dots per inch, so 300 dpi gives qRound(300 * 100 / 2.54) = 11811 dots per
    // metre; any other unit is read as dots per centimetre, and 12 per cm gives 1200. Callers pass
    // only 1 or 2.
    return unit == 1 ? qRound(density * 100.0 / kCmPerInch) : density * 100;
}

bool enlargeJpeg(const QString &path, int scale)
{
    // A damaged file is left as it is rather than enlarged with its gaps.
    picconv::PictureReader reader(path);
    if (!reader.open(scale))
        return false;
    const picconv::JpegStructure &jpeg = reader.jpeg();
    // As it is shown: the enlarged copy is written upright.
    const QSize size = reader.uprightSize(0);
    const QSize enlarged = size * scale;
    // The enlarged size is checked against what JPEG output can hold before any pixels are
    // decoded, so an oversized result costs no decoding.
    const QString beyond = picconv::jpegOutputRefusal(enlarged);
    if (!beyond.isEmpty()) {
        KIV_LOG_ERROR("{} not enlarged: it would be {}", path, beyond);
        return false;
    }
    const QImage read = reader.readImage(0);
    // FastTransformation does no smoothing: each source pixel becomes a scale by scale block of
    // equal pixels.
    QImage picture = read.isNull() ? QImage() : read.scaled(enlarged, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (picture.isNull() || picture.size() != enlarged) {
        // Qt gives a null picture where it cannot allocate the enlarged one.
        const bool noMemory = read.isNull() ? reader.memoryFailure() : picture.isNull();
        KIV_LOG_ERROR("read {} fail: {}", path, noMemory ? QStringLiteral("out of memory") : reader.refusal());
        return false;
    }
    // The enlarged picture prints at the size of the original. A file without
    // a density gets the writer's default, as an unenlarged copy would.
    if ((jpeg.densityUnit == 1 || jpeg.densityUnit == 2) && jpeg.xDensity > 0 && jpeg.yDensity > 0) {
        // A quarter turn swaps the densities with the sides.
        const bool swapped = picconv::PageTurn(reader.orientation()).swapsSides();
        const int across = swapped ? jpeg.yDensity : jpeg.xDensity;
        const int down = swapped ? jpeg.xDensity : jpeg.yDensity;
        // Multiplying the density keeps the printed size. For example, 300 dpi at scale 4 gives
        // 11811 * 4 = 47244 dots per metre, about 1200 dpi.
        picture.setDotsPerMeterX(dotsPerMetre(jpeg.densityUnit, across) * scale);
        picture.setDotsPerMeterY(dotsPerMetre(jpeg.densityUnit, down) * scale);
    }
    // The picture is written to the staged work path, and commit is reached only after the writer
    // succeeded, so every earlier return happens before commit.
    picconv::StagedFile staged(path);
    if (!staged.create())
        return false;
    QImageWriter writer(staged.workPath(), "jpeg");
    if (!writer.write(picture)) {
        KIV_LOG_ERROR("save {} fail: {}", path, writer.errorString());
        return false;
    }
    return staged.commit();
}

// A decoded page seen as OpenCV's matrix, without a copy.
cv::Mat matrixOf(QImage &page)
{
    // Any format other than Grayscale8 and RGB888 is taken as four bytes a pixel. Mono pages are
    // converted to grey beforehand so they never reach the four-channel case.
    const int channels = page.format() == QImage::Format_Grayscale8 ? 1
                         : page.format() == QImage::Format_RGB888   ? 3
                                                                    : 4;
    // The matrix borrows the page's pixel buffer, so it is valid only while `page` is alive and
    // unchanged. The row step is bytesPerLine because QImage rows may be padded beyond width times
    // channels.
    return cv::Mat(page.height(), page.width(), CV_8UC(channels), page.bits(), size_t(page.bytesPerLine()));
}

bool enlargeTiffPages(picconv::TiffPageReader &tiff, const QString &src, const QString &out, int scale,
                      const std::function<bool()> &stopped)
{
    picconv::TiffPageWriter writer(out);
    if (!writer.open())
        return false;
    const QVector<picconv::TiffPageHeader> &pages = tiff.pages();
    for (int i = 0; i < pages.size(); ++i) {
        // A stop is honoured between pages. The partly written output is never committed, because
        // tiffScale commits only when this returns true.
        if (stopped())
            return false;
        QImage page = tiff.readPage(i);
        if (page.isNull()) {
            if (tiff.outOfMemory())
                KIV_LOG_ERROR("page {} of {}: out of memory", i + 1, src);
            else
                KIV_LOG_ERROR("image not find or not support in {}", src);
            return false;
        }
        // Black and white is enlarged with grey edges, as grey.
        if (page.format() == QImage::Format_Mono)
            page = page.convertToFormat(QImage::Format_Grayscale8);
        const cv::Mat decoded = matrixOf(page);
        cv::Mat enlarged;
        cv::resize(decoded, enlarged, cv::Size(decoded.cols * scale, decoded.rows * scale), 0, 0, cv::INTER_LINEAR);
        // Each page keeps its own header, with both resolutions multiplied by the scale so the
        // page prints at its original size.
        picconv::TiffPageHeader resolution = pages[i];
        resolution.xResolution *= scale;
        resolution.yResolution *= scale;
        if (!writer.addPage(enlarged, resolution))
            return false;
    }
    return writer.close();
}
} // namespace

bool tiffCovert::tiffScale(QVector<QString> srcPaths, QString &dstPath, int scale)
{
    if (srcPaths.isEmpty()) {
        KIV_LOG_ERROR("src path is empty");
        return false;
    }
    const QString src = srcPaths.first();
    KIV_LOG_INFO("tiffScale scale is {} srcPath is {}", scale, src);
    KIV_LOG_INFO("dst path is {}", dstPath);
    // The comparison is case-sensitive: "tiff" and "TIF" are refused here.
    if (suffixOf(src) != QLatin1String("tif")) {
        KIV_LOG_ERROR("not support");
        return false;
    }
    if (srcPaths.size() != 1) {
        KIV_LOG_ERROR("support one tif");
        return false;
    }
    if (scale < 1) {
        KIV_LOG_ERROR("scale {} not support", scale);
        return false;
    }

    // Sizes first: nothing is decoded unless every page is within bounds.
    picconv::TiffPageReader tiff(src);
    if (!tiff.open()) {
        KIV_LOG_ERROR("read pic file fail path is {}", src);
        KIV_LOG_ERROR("image not find or not support in {}", src);
        return false;
    }
    const QVector<picconv::TiffPageHeader> &pages = tiff.pages();
    // Every page is checked against the pixel cap, and then against the budget, before the staged
    // file is created. A single oversized page therefore fails the whole call without decoding
    // anything.
    for (int i = 0; i < pages.size(); ++i) {
        if (!picconv::fitsPixelCap(pages[i].size, scale)) {
            KIV_LOG_ERROR("page {} size {}x{} refused", i + 1, pages[i].size.width(), pages[i].size.height());
            return false;
        }
    }
    if (!picconv::PixelBudget().takePages(pages, src))
        return false;

    // The work is staged against the source path, so a successful commit replaces the original
    // TIFF with its enlarged version.
    picconv::StagedFile staged(src);
    if (!staged.create())
        return false;
    bool written = false;
    // An OpenCV error derives from std::exception and lands in the second handler. In either case
    // `written` stays false and nothing is committed.
    try {
        written = enlargeTiffPages(tiff, src, staged.workPath(), scale, [this] { return stopRequested(); });
    } catch (const std::bad_alloc &) {
        KIV_LOG_ERROR("enlarge {} fail: out of memory", src);
    } catch (const std::exception &ex) {
        KIV_LOG_ERROR("enlarge {} fail: {}", src, ex.what());
    }
    KIV_LOG_INFO("write ret {}", written);
    const bool replaced = written && staged.commit();
    KIV_LOG_INFO("tiffScale replaced {}", replaced);
    return replaced;
}

bool tiffCovert::jpegScale(QVector<QString> srcPaths, int scale)
{
    if (srcPaths.isEmpty()) {
        KIV_LOG_ERROR("src path is empty");
        return false;
    }
    if (scale < 1) {
        KIV_LOG_ERROR("scale {} not support", scale);
        return false;
    }
    bool all = true;
    // Each file is enlarged in place on its own. A failed file does not stop the loop; it only
    // makes the result false. A stop request returns false at once, and files already enlarged
    // stay enlarged.
    for (const QString &path : srcPaths) {
        if (stopRequested())
            return false;
        bool saved = false;
        try {
            saved = enlargeJpeg(path, scale);
        } catch (const std::bad_alloc &) {
            KIV_LOG_ERROR("enlarge {} fail: out of memory", path);
        } catch (const std::exception &ex) {
            KIV_LOG_ERROR("enlarge {} fail: {}", path, ex.what());
        }
        KIV_LOG_WARN("save dpi 1200 ret {}", saved);
        all = all && saved;
    }
    return all;
}
