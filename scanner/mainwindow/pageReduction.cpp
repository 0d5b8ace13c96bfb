/*
 * Chooses how far scanned pages are reduced per side for the page list, and reads one page reduced
 * for the viewer. reductionFactor and listOnlyReductionFactor give a starting factor from the file
 * kind, page count and resolution; listedReduction then raises that factor until all listed pages
 * fit within kMaxListedBytes. Suffixes are compared case-sensitively, so "JPG" matches no kind and
 * gets 0.
 */
#include "pageReduction.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "picConvert/pictureReader.h"
#include "testSeam.h"

namespace {
constexpr int kLowResolution = 400;
constexpr int kHighResolution = 600;
} // namespace

bool kivpages::isPictureKind(const QString &suffix)
{
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("bmp") ||
           suffix == QLatin1String("png");
}

bool kivpages::isTiffKind(const QString &suffix)
{
    return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
}

bool kivpages::isJpegKind(const QString &suffix)
{
    return suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpg");
}

bool kivpages::isRotatableKind(const QString &suffix)
{
    return isJpegKind(suffix);
}

// Worked cases: a TIFF scan of 25 pages at 600 dpi gives 2, and at 1200 dpi gives 8 at any count;
// a 12-page JPEG scan at 1200 dpi from a source other than "platen" gives 10, and at 300 dpi gives
// 5.
int kivpages::reductionFactor(const QString &suffix, int pageCount, int resolution, const QString &colorMode,
                              const QString &source)
{
    if (isTiffKind(suffix)) {
        if (resolution <= kLowResolution) {
            // Only colour TIFF scans above ten pages are reduced at 400 dpi or lower; grey or
            // shorter scans stay whole.
            if (pageCount > 10 && colorMode == QLatin1String("fullcolor")) {
                KIV_LOG_WARN("tiff {} color pages, reduce by 3", pageCount);
                return 3;
            }
            return 1;
        }
        if (resolution <= kHighResolution)
            return pageCount <= 20 ? 1 : pageCount <= 30 ? 2 : 3;
        return 8;
    }
    if (isPictureKind(suffix)) {
        // A platen scan is never reduced, whatever its resolution or count.
        if (source == QLatin1String("platen"))
            return 1;
        if (resolution > kHighResolution)
            return pageCount <= 10 ? 3 : 10;
        return pageCount <= 10 ? 1 : 5;
    }
    return 0;
}

int kivpages::listOnlyReductionFactor(const QString &suffix, int pageCount, int resolution)
{
    if (isTiffKind(suffix)) {
        if (resolution <= kLowResolution)
            return 1;
        return pageCount <= 20 ? 1 : pageCount <= 30 ? 2 : 3;
    }
    return isPictureKind(suffix) ? 15 : 0;
}

// Worked case: two colour pages of 10000x10000 at factor 1 take 600,000,000 bytes; factor 2 gives
// 150,000,000, still over 134,217,728; factor 3 gives 3333x3333x3x2 = 66,653,334, so 3 is
// returned.
int kivpages::listedReduction(int factor, const QVector<QSize> &pages, bool colour)
{
    const qint64 bytesPerPixel = colour ? 3 : 1;
    // A factor of 0 or below, as reductionFactor returns for a PDF, is treated as 1.
    factor = qMax(factor, 1);
    for (;; ++factor) {
        qint64 bytes = 0;
        for (const QSize &page : pages)
            bytes += qint64(qMax(1, page.width() / factor)) * qMax(1, page.height() / factor) * bytesPerPixel;
        // The loop stops at kMaxListedReduction even when the pages still exceed the byte limit.
        if (bytes <= kMaxListedBytes || factor >= kMaxListedReduction)
            return factor;
    }
}

QImage kivpages::readShownPage(const QString &path, int index)
{
    QImage page;
    // The guard keeps a failure inside the read from escaping; page then stays null, as it does
    // when the reader cannot open the file.
    kivguard::guarded("page viewer", [&] {
        picconv::PictureReader reader(path);
        reader.setPageNeed(picconv::PageNeed::Reduced);
        if (!reader.open())
            return false;
        testSeam::injectAllocationFailure("viewer");
        // The reduction is worked out from the stored page size before decoding, so an oversized
        // page is never decoded whole.
        page = reader.readImage(index, picconv::reductionToFit(reader.pageSize(index), kMaxShownPixels));
        return true;
    });
    return page;
}
