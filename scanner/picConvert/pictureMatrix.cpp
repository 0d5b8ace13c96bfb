// PictureReader: pages as OpenCV matrices. JPEG files are decoded by
// OpenCV, which turns them as their Exif orientation asks and can decode at a
// reduced scale; every other kind is decoded as readImage decodes it.
#include "pictureReader.h"

#include "common/kivLog.h"

#include <QFile>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace picconv {

namespace {
// Files above this are decoded from the file, not from memory.
constexpr qint64 kMaxBytesInMemory = 256 << 20;

int baseFlags(PictureReader::Matrix layout)
{
    switch (layout) {
    case PictureReader::Matrix::Colour:
        return cv::IMREAD_COLOR;
    case PictureReader::Matrix::AnyColour:
        return cv::IMREAD_ANYCOLOR;
    case PictureReader::Matrix::Unchanged:
        break;
    }
    return cv::IMREAD_UNCHANGED;
}

// The decoder's own reductions (DCT scaling), the smallest output first; the
// flag bits add to IMREAD_COLOR or IMREAD_ANYCOLOR.
struct DecoderScale
{
    int denominator;
    int flag;
};
constexpr DecoderScale kJpegScales[] = {{8, cv::IMREAD_REDUCED_GRAYSCALE_8},
                                        {4, cv::IMREAD_REDUCED_GRAYSCALE_4},
                                        {2, cv::IMREAD_REDUCED_GRAYSCALE_2}};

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

cv::Mat resizedTo(const cv::Mat &page, const cv::Size &size)
{
    if (page.size() == size)
        return page;
    cv::Mat small;
    cv::resize(page, small, size, 0, 0, cv::INTER_LINEAR);
    return small;
}

cv::Mat decodeBytes(const QByteArray &bytes, int flags, const QString &path)
{
    try {
        const cv::Mat raw(1, bytes.size(), CV_8U, const_cast<char *>(bytes.constData()));
        return cv::imdecode(raw, flags);
    } catch (const cv::Exception &ex) {
        KIV_LOG_ERROR("{} does not decode: {}", path, ex.what());
        return cv::Mat();
    }
}

cv::Mat decodeFile(const QString &path, int flags)
{
    try {
        return cv::imread(QFile::encodeName(path).toStdString(), flags);
    } catch (const cv::Exception &ex) {
        KIV_LOG_ERROR("{} does not read: {}", path, ex.what());
        return cv::Mat();
    }
}

// The JPEG's bytes decoded at a reduced scale and brought to the size that a
// full decode reduced by factor has; empty when the scaled decode does not
// tell that size, so the caller decodes at full size.
cv::Mat scaledJpegPage(const QByteArray &bytes, const QSize &stored, int factor, int base, const QString &path)
{
    const cv::Size upright = reducedSize(stored.width(), stored.height(), factor);
    const cv::Size turned = reducedSize(stored.height(), stored.width(), factor);
    for (const DecoderScale &scale : kJpegScales) {
        const int cols = scaledSide(stored.width(), scale.denominator);
        const int rows = scaledSide(stored.height(), scale.denominator);
        if (cols < upright.width || rows < upright.height)
            continue;
        const cv::Mat page = decodeBytes(bytes, base | scale.flag, path);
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

// A JPEG the reader has let through, decoded by OpenCV.
cv::Mat jpegMatrix(const QString &path, const QSize &stored, int factor, PictureReader::Matrix layout)
{
    const int base = baseFlags(layout);
    if (factor >= 2 && base != cv::IMREAD_UNCHANGED) {
        // Decoding a 300-dpi page at full size only to drop most of its
        // pixels costs most of the page list's loading. The file is read
        // whole: libjpeg decodes faster from memory than through its small
        // file reads.
        QFile file(path);
        const QByteArray bytes =
            file.open(QIODevice::ReadOnly) && file.size() <= kMaxBytesInMemory ? file.readAll() : QByteArray();
        // A short read decodes from the file, as a full decode would.
        if (!bytes.isEmpty() && bytes.size() == file.size()) {
            const cv::Mat page = scaledJpegPage(bytes, stored, factor, base, path);
            if (!page.empty())
                return page;
        }
    }
    return reducedMatrix(decodeFile(path, base), factor);
}

// A 16-bit page kept at 16 bits, as cv::IMREAD_UNCHANGED keeps it.
cv::Mat deepMatrixOf(const QImage &picture)
{
    if (picture.format() == QImage::Format_Grayscale16)
        return cv::Mat(picture.height(), picture.width(), CV_16UC1, const_cast<uchar *>(picture.constBits()),
                       size_t(picture.bytesPerLine()))
            .clone();
    const QImage page = picture.convertToFormat(QImage::Format_RGBA64);
    const cv::Mat rgba(page.height(), page.width(), CV_16UC4, const_cast<uchar *>(page.constBits()),
                       size_t(page.bytesPerLine()));
    cv::Mat out;
    cv::cvtColor(rgba, out, picture.hasAlphaChannel() ? cv::COLOR_RGBA2BGRA : cv::COLOR_RGBA2BGR);
    return out;
}

bool isDeep(QImage::Format format)
{
    return format == QImage::Format_Grayscale16 || format == QImage::Format_RGBA64
           || format == QImage::Format_RGBX64 || format == QImage::Format_RGBA64_Premultiplied;
}

// A decoded page in the layout OpenCV's reading flags give.
cv::Mat matrixOf(const QImage &picture, PictureReader::Matrix layout)
{
    if (picture.isNull())
        return cv::Mat();
    if (layout == PictureReader::Matrix::Unchanged && isDeep(picture.format()))
        return deepMatrixOf(picture);
    const bool grey = picture.isGrayscale() && !picture.hasAlphaChannel();
    if (grey && layout != PictureReader::Matrix::Colour) {
        const QImage page = picture.convertToFormat(QImage::Format_Grayscale8);
        return cv::Mat(page.height(), page.width(), CV_8UC1, const_cast<uchar *>(page.constBits()),
                       size_t(page.bytesPerLine()))
            .clone();
    }
    cv::Mat out;
    if (picture.hasAlphaChannel() && layout == PictureReader::Matrix::Unchanged) {
        const QImage page = picture.convertToFormat(QImage::Format_RGBA8888);
        const cv::Mat rgba(page.height(), page.width(), CV_8UC4, const_cast<uchar *>(page.constBits()),
                           size_t(page.bytesPerLine()));
        cv::cvtColor(rgba, out, cv::COLOR_RGBA2BGRA);
        return out;
    }
    const QImage page = picture.convertToFormat(QImage::Format_RGB888);
    const cv::Mat rgb(page.height(), page.width(), CV_8UC3, const_cast<uchar *>(page.constBits()),
                      size_t(page.bytesPerLine()));
    cv::cvtColor(rgb, out, cv::COLOR_RGB2BGR);
    return out;
}
} // namespace

cv::Mat reducedMatrix(const cv::Mat &page, int factor)
{
    if (factor <= 1 || page.empty())
        return page;
    return resizedTo(page, reducedSize(page.cols, page.rows, factor));
}

cv::Mat PictureReader::readMatrix(int index, int factor, Matrix layout)
{
    if (kind() == PictureKind::Jpeg && pageFits(index)) {
        noteProblem(QString());
        const cv::Mat page = jpegMatrix(path(), pageSize(index), factor, layout);
        if (page.empty())
            noteProblem(QStringLiteral("it does not decode"));
        return page;
    }
    // TIFF pages are reduced as they are decoded; other kinds after.
    const bool tiffPage = kind() == PictureKind::Tiff;
    const QImage picture = readImage(index, tiffPage ? factor : 1);
    return reducedMatrix(matrixOf(picture, layout), tiffPage ? 1 : factor);
}

} // namespace picconv
