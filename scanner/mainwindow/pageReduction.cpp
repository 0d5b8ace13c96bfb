#include "pageReduction.h"

#include "common/kivLog.h"
#include "mainwindow/pageImage.h"
#include "picConvert/jpegGate.h"
#include "picConvert/jpegStructure.h"

#include <QBuffer>
#include <QFile>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {
constexpr int kLowResolution = 400;
constexpr int kHighResolution = 600;

// The JPEG decoder's own reductions (DCT scaling), the smallest output first.
struct DecoderScale
{
    int denominator;
    int flag;
};
constexpr DecoderScale kJpegScales[] = {
    {8, cv::IMREAD_REDUCED_COLOR_8}, {4, cv::IMREAD_REDUCED_COLOR_4}, {2, cv::IMREAD_REDUCED_COLOR_2}};

cv::Size reducedSize(int cols, int rows, int factor)
{
    // A sliver narrower than the factor keeps one pixel rather than none.
    return cv::Size(std::max(1, cols / factor), std::max(1, rows / factor));
}

// The decoder rounds a scaled side up.
int scaledSide(int side, int denominator)
{
    return (side + denominator - 1) / denominator;
}

// Files above this are decoded from the file, not from memory.
constexpr qint64 kMaxBytesInMemory = 256 << 20;

cv::Mat decodeFile(const QString &path, int flags)
{
    try {
        return cv::imread(kivpages::localPath(path), flags);
    } catch (const cv::Exception &ex) {
        KIV_LOG_ERROR("{} does not read: {}", path, ex.what());
        return cv::Mat();
    }
}

cv::Mat decodeBytes(const QByteArray &bytes, int flags)
{
    try {
        const cv::Mat raw(1, bytes.size(), CV_8U, const_cast<char *>(bytes.constData()));
        return cv::imdecode(raw, flags);
    } catch (const cv::Exception &ex) {
        KIV_LOG_ERROR("picture does not decode: {}", ex.what());
        return cv::Mat();
    }
}

cv::Mat resizedTo(const cv::Mat &page, const cv::Size &size)
{
    if (page.size() == size)
        return page;
    cv::Mat small;
    cv::resize(page, small, size, 0, 0, cv::INTER_LINEAR);
    return small;
}

// The JPEG file's bytes decoded at a reduced scale and brought to the size
// that a full decode reduced by factor has; empty when they are no JPEG or
// the scaled decode does not tell that size, so the caller decodes at full
// size.
cv::Mat scaledJpegPage(const QByteArray &bytes, int factor)
{
    // The stored size, before any orientation the file asks for.
    const QSize stored = picconv::frameSize(bytes);
    if (stored.isEmpty())
        return cv::Mat();
    const cv::Size upright = reducedSize(stored.width(), stored.height(), factor);
    const cv::Size turned = reducedSize(stored.height(), stored.width(), factor);
    for (const DecoderScale &scale : kJpegScales) {
        const int cols = scaledSide(stored.width(), scale.denominator);
        const int rows = scaledSide(stored.height(), scale.denominator);
        if (cols < upright.width || rows < upright.height)
            continue;
        const cv::Mat page = decodeBytes(bytes, scale.flag);
        // An orientation tag may have turned the page a quarter; a square
        // decode cannot tell, which matters only when the sizes differ.
        const bool asStored = page.cols == cols && page.rows == rows;
        const bool quarterTurned = page.cols == rows && page.rows == cols;
        if (page.empty() || (!asStored && !quarterTurned) || (asStored && quarterTurned && upright != turned))
            return cv::Mat();
        return resizedTo(page, asStored ? upright : turned);
    }
    return cv::Mat();
}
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

int kivpages::reductionFactor(const QString &suffix, int pageCount, int resolution, const QString &colorMode,
                              const QString &source)
{
    if (isTiffKind(suffix)) {
        if (resolution <= kLowResolution) {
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

cv::Mat kivpages::reducedPage(const cv::Mat &page, int factor)
{
    if (factor <= 1 || page.empty())
        return page;
    return resizedTo(page, reducedSize(page.cols, page.rows, factor));
}

cv::Mat kivpages::readReducedColourPage(const QString &path, int factor)
{
    // Decoding a 300-dpi page at full size only to drop most of its pixels
    // costs most of the page list's loading. The file is read whole: libjpeg
    // decodes faster from memory than through its small file reads.
    bool judged = false;
    if (factor >= 2) {
        QFile file(path);
        QByteArray bytes =
            file.open(QIODevice::ReadOnly) && file.size() <= kMaxBytesInMemory ? file.readAll() : QByteArray();
        // A short read decodes from the file, as a full decode would.
        if (bytes.size() == file.size()) {
            // A decoder at a reduced scale still walks every scan over the
            // whole stored picture.
            QBuffer memory(&bytes);
            memory.open(QIODevice::ReadOnly);
            if (picconv::judgeJpeg(memory, path).refused())
                return cv::Mat();
            judged = true;
            const cv::Mat page = scaledJpegPage(bytes, factor);
            if (!page.empty())
                return page;
        }
    }
    if (!judged && picconv::judgeJpeg(path).refused())
        return cv::Mat();
    return reducedPage(decodeFile(path, cv::IMREAD_COLOR), factor);
}
