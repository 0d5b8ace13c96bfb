#include "rowReducer.h"

#include <algorithm>

namespace picconv {

namespace {
int channelsOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_Grayscale8:
        return 1;
    case QImage::Format_RGB888:
        return 3;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return 4;
    default:
        return 0;
    }
}

// Source pixels per block along a side: the factor, or the whole side when
// it is shorter.
int blockSide(int side, int factor)
{
    return std::min(side, factor);
}
} // namespace

RowReducer::RowReducer(const QSize &size, QImage::Format format, int factor)
    : source(size), format(format), factor(factor), channels(channelsOf(format))
{
    if (!takes())
        return;
    const QImage::Format outFormat = channels == 1 ? QImage::Format_Grayscale8 : format;
    out = QImage(reducedSize(size, factor), outFormat);
}

bool RowReducer::isValid() const
{
    return takes() && !out.isNull();
}

bool RowReducer::takes() const
{
    return channels > 0 && factor >= 1 && factor <= kMaxFactor && source.width() > 0 && source.height() > 0;
}

QSize RowReducer::reducedSize(const QSize &size, int factor)
{
    if (factor < 1)
        return QSize();
    return QSize(std::max(1, size.width() / factor), std::max(1, size.height() / factor));
}

int RowReducer::rowsPerBlock() const
{
    return blockSide(source.height(), factor);
}

void RowReducer::accumulate(const uchar *row, std::vector<uint32_t> &sums) const
{
    const int outCols = out.width();
    const int block = blockSide(source.width(), factor);
    if (format == QImage::Format_Mono) {
        for (int x = 0, X = 0; X < outCols; ++X) {
            uint32_t white = 0;
            for (int k = 0; k < block; ++k, ++x)
                white += (row[x >> 3] >> (7 - (x & 7))) & 1u;
            sums[size_t(X)] += white * 255u;
        }
        return;
    }
    const uchar *pixel = row;
    for (int X = 0; X < outCols; ++X) {
        uint32_t *sum = sums.data() + size_t(X) * size_t(channels);
        for (int k = 0; k < block; ++k) {
            for (int c = 0; c < channels; ++c)
                sum[c] += *pixel++;
        }
    }
}

void RowReducer::finish(int outRow, const OpenRow &row)
{
    const uint32_t count = uint32_t(rowsPerBlock()) * uint32_t(blockSide(source.width(), factor));
    uchar *target = out.scanLine(outRow);
    const size_t values = size_t(out.width()) * size_t(channels);
    for (size_t i = 0; i < values; ++i)
        target[i] = uchar((row.sums[i] + count / 2) / count);
}

void RowReducer::addRow(int y, const uchar *row)
{
    if (out.isNull() || y < 0 || y >= source.height())
        return;
    ++rowsDone;
    const int block = rowsPerBlock();
    const int outRow = y / block;
    if (outRow >= out.height())
        return; // a trailing row that fills no block
    OpenRow &open = this->open[outRow];
    if (open.sums.empty())
        open.sums.assign(size_t(out.width()) * size_t(channels), 0);
    accumulate(row, open.sums);
    if (++open.rows == block) {
        finish(outRow, open);
        this->open.erase(outRow);
    }
}

QImage RowReducer::result()
{
    if (out.isNull() || rowsDone != source.height() || !open.empty())
        return QImage();
    return out;
}

} // namespace picconv
