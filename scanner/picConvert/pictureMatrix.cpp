// PictureReader: pages as OpenCV matrices, decoded as readImage decodes
// them (upright), their rows converted as they come into the matrix's own
// memory, reduced or not, so that the page is held once.
#include "pictureReader.h"

#include "pictureReaderImpl.h"
#include "rowReducer.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace picconv {

namespace {
cv::Size reducedSize(int cols, int rows, int factor)
{
    // A sliver narrower than the factor keeps one pixel rather than none.
    return cv::Size(std::max(1, cols / factor), std::max(1, rows / factor));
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
    const cv::Size size = reducedSize(page.cols, page.rows, factor);
    if (page.size() == size)
        return page;
    cv::Mat small;
    cv::resize(page, small, size, 0, 0, cv::INTER_LINEAR);
    return small;
}

cv::Mat PictureReader::readMatrix(int index, int factor, Matrix layout)
{
    d->noMemory = false;
    d->tooLarge = false;
    factor = d->readFactor(index, factor);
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
    const QSize upright = uprightSize(index);
    const QSize size = factor > 1 ? RowReducer::reducedSize(upright, factor) : upright;
    const auto chosen = [layout](QImage::Format rows) { return matrixFormat(layout, rows); };
    const QImage::Format format = matrixFormat(layout, d->rowFormat(index));
    cv::Mat page(size.height(), size.width(), matrixType(format));
    QImage rows(page.data, page.cols, page.rows, int(page.step), format);
    if (rows.isNull()) {
        d->fail(QStringLiteral("it does not decode"));
        return cv::Mat();
    }
    return d->decode(index, factor, chosen, false, &rows).isNull() ? cv::Mat() : page;
}

} // namespace picconv
