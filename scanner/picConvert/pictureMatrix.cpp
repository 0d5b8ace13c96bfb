// PictureReader: pages as OpenCV matrices. JPEG files are decoded by
// OpenCV, which turns them as their Exif orientation asks and can decode at a
// reduced scale; every other kind is decoded as readImage decodes it, its
// rows converted as they come: into the matrix's own memory at full size,
// so that the page is held once.
#include "pictureReader.h"

#include "common/kivLog.h"
#include "pictureReaderImpl.h"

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

// A decoder's failure other than a want of memory leaves the matrix empty;
// a want of memory goes on to the reader.
cv::Mat decodeBytes(const QByteArray &bytes, int flags, const QString &path)
{
    try {
        const cv::Mat raw(1, bytes.size(), CV_8U, const_cast<char *>(bytes.constData()));
        return cv::imdecode(raw, flags);
    } catch (const cv::Exception &ex) {
        if (ex.code == cv::Error::StsNoMem)
            throw;
        KIV_LOG_ERROR("{} does not decode: {}", path, ex.what());
        return cv::Mat();
    }
}

cv::Mat decodeFile(const QString &path, int flags)
{
    try {
        return cv::imread(QFile::encodeName(path).toStdString(), flags);
    } catch (const cv::Exception &ex) {
        if (ex.code == cv::Error::StsNoMem)
            throw;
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

// The matrix layout's format for rows that come in `rows`: OpenCV's
// channels in OpenCV's order (Format_ARGB32 is B, G, R, A in memory).
QImage::Format matrixFormat(PictureReader::Matrix layout, QImage::Format rows)
{
    const bool grey = rows == QImage::Format_Mono || rows == QImage::Format_Grayscale8;
    const bool alpha = rows == QImage::Format_RGBA8888 || rows == QImage::Format_RGBA8888_Premultiplied;
    switch (layout) {
    case PictureReader::Matrix::Colour:
        break;
    case PictureReader::Matrix::AnyColour:
        return grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
    case PictureReader::Matrix::Unchanged:
        return grey ? QImage::Format_Grayscale8 : alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888;
    }
    return QImage::Format_BGR888;
}

int matrixType(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Grayscale8:
        return CV_8UC1;
    case QImage::Format_ARGB32:
        return CV_8UC4;
    default:
        return CV_8UC3;
    }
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
    d->noMemory = false;
    if (!pageFits(index)) {
        // Refused as readImage refuses it.
        readImage(index, factor);
        return cv::Mat();
    }
    noteProblem(QString());
    return d->guarded([&] { return decodeMatrix(index, factor, layout); });
}

cv::Mat PictureReader::decodeMatrix(int index, int factor, Matrix layout)
{
    const QSize stored = pageSize(index);
    if (kind() == PictureKind::Jpeg) {
        const cv::Mat page = jpegMatrix(path(), stored, factor, layout);
        // The decoder must have read the size the header gave (or turned).
        const cv::Size upright = reducedSize(stored.width(), stored.height(), factor);
        const cv::Size turned = reducedSize(stored.height(), stored.width(), factor);
        if (page.empty())
            noteProblem(QStringLiteral("it does not decode"));
        else if (page.size() != upright && page.size() != turned)
            noteProblem(QStringLiteral("the decoder reads another size than its header gives"));
        else
            return page;
        return cv::Mat();
    }
    const auto chosen = [layout](QImage::Format rows) { return matrixFormat(layout, rows); };
    if (factor > 1) {
        const QImage page = d->decode(index, factor, chosen, false, nullptr);
        if (page.isNull())
            return cv::Mat();
        return cv::Mat(page.height(), page.width(), matrixType(page.format()), const_cast<uchar *>(page.constBits()),
                       size_t(page.bytesPerLine()))
            .clone();
    }
    const QImage::Format format = matrixFormat(layout, d->rowFormat(index));
    cv::Mat page(stored.height(), stored.width(), matrixType(format));
    QImage rows(page.data, page.cols, page.rows, int(page.step), format);
    if (rows.isNull()) {
        d->fail(QStringLiteral("it does not decode"));
        return cv::Mat();
    }
    return d->decode(index, 1, chosen, false, &rows).isNull() ? cv::Mat() : page;
}

} // namespace picconv
