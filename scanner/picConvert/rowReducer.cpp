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
    case QImage::Format_BGR888:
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

RowReducer::RowReducer(const QSize &size, QImage::Format format, int factor, int decodedScale)
    : source(size), format(format), factor(factor), scale(decodedScale), decoded(decodedSize(size, decodedScale)),
      channels(channelsOf(format))
{
    if (!takes())
        return;
    const QImage::Format outFormat = channels == 1 ? QImage::Format_Grayscale8 : format;
    out = QImage(reducedSize(size, factor), outFormat);
    if (scale == 1 || out.isNull())
        return;
    // Decoded column i covers the page's columns [i * scale, (i + 1) * scale),
    // cut at the page's edge; a block is no narrower than that, so the
    // column falls into at most two blocks.
    const int block = blockSide(source.width(), factor);
    shares.reserve(size_t(decoded.width()));
    for (int i = 0; i < decoded.width(); ++i) {
        const int from = i * scale;
        const int to = std::min(from + scale, source.width());
        const int first = from / block;
        const int split = std::min(to, (first + 1) * block);
        shares.push_back({first, uint32_t(split - from), uint32_t(to - split)});
    }
}

bool RowReducer::isValid() const
{
    return takes() && !out.isNull();
}

bool RowReducer::takes() const
{
    const bool scaled = scale == 1 || (scale > 1 && scale <= factor && format != QImage::Format_Mono);
    return channels > 0 && factor >= 1 && factor <= kMaxFactor && scaled && source.width() > 0
           && source.height() > 0;
}

QSize RowReducer::reducedSize(const QSize &size, int factor)
{
    if (factor < 1)
        return QSize();
    return QSize(std::max(1, size.width() / factor), std::max(1, size.height() / factor));
}

QSize RowReducer::decodedSize(const QSize &size, int decodedScale)
{
    if (decodedScale < 1)
        return QSize();
    return QSize((size.width() + decodedScale - 1) / decodedScale, (size.height() + decodedScale - 1) / decodedScale);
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

void RowReducer::accumulateShares(const uchar *row, uint32_t rows, std::vector<uint32_t> &sums) const
{
    const int outCols = out.width();
    const uchar *pixel = row;
    for (const ColumnShare &share : shares) {
        const uint32_t first = share.first * rows;
        const uint32_t next = share.block + 1 < outCols ? share.next * rows : 0;
        if (share.block < outCols) {
            uint32_t *sum = sums.data() + size_t(share.block) * size_t(channels);
            for (int c = 0; c < channels; ++c) {
                sum[c] += pixel[c] * first;
                sum[c + channels] += pixel[c] * next;
            }
        }
        pixel += channels;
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
    if (out.isNull() || y < 0 || y >= decoded.height())
        return;
    ++rowsDone;
    const int block = rowsPerBlock();
    // The page's rows this one covers, cut at the page's edge: at most two
    // blocks' worth, as for columns.
    const int from = y * scale;
    const int to = std::min(from + scale, source.height());
    const int first = from / block;
    const int split = std::min(to, (first + 1) * block);
    addToBlock(first, row, uint32_t(split - from));
    if (to > split)
        addToBlock(first + 1, row, uint32_t(to - split));
}

void RowReducer::addToBlock(int outRow, const uchar *row, uint32_t rows)
{
    if (outRow >= out.height())
        return; // trailing rows that fill no block
    OpenRow &open = this->open[outRow];
    if (open.sums.empty())
        open.sums.assign(size_t(out.width() + 1) * size_t(channels), 0);
    if (scale == 1)
        accumulate(row, open.sums);
    else
        accumulateShares(row, rows, open.sums);
    open.rows += int(rows);
    if (open.rows == rowsPerBlock()) {
        finish(outRow, open);
        this->open.erase(outRow);
    }
}

QImage RowReducer::result()
{
    if (out.isNull() || rowsDone != decoded.height() || !open.empty())
        return QImage();
    return out;
}

} // namespace picconv
