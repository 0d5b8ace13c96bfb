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

// A block's mean from the sum of its `count` samples. A division a sample
// would cost as much as the rest of the reduction: up to kMaxShiftedCount
// samples, the sum times ceil(2^40 / count), shifted by 40, is the quotient
// exactly (the error, below sum / 2^40 < 2^-21, is less than 1 / count).
class Mean
{
public:
    explicit Mean(uint64_t count)
        : count(count), half(count / 2), inverse(((uint64_t(1) << kShift) + count - 1) / count)
    {
    }

    uchar operator()(uint32_t sum) const
    {
        return count <= kMaxShiftedCount ? uchar(((sum + half) * inverse) >> kShift) : uchar((sum + half) / count);
    }

private:
    static constexpr uint64_t kMaxShiftedCount = 2048;
    static constexpr int kShift = 40;
    uint64_t count;
    uint64_t half;
    uint64_t inverse;
};

// `sums` += `rows` x the samples of `row`, sixteen at a time where it can, so
// that the compiler makes vector code of it.
void addWeighed(uint32_t *sums, const uchar *row, uint32_t rows, size_t values)
{
    constexpr size_t kStep = 16;
    size_t i = 0;
    for (; i + kStep <= values; i += kStep) {
        for (size_t k = 0; k < kStep; ++k)
            sums[i + k] += rows * row[i + k];
    }
    for (; i < values; ++i)
        sums[i] += rows * row[i];
}

// A row of the sums of decoded pixels (a sum a decoded column and channel,
// over the page's rows of a row of blocks) made into the blocks' means: each
// block's decoded columns weighed by the part of the block each covers. One,
// three or four channels, each sum in a register of its own.
template <int Channels, typename Block>
void weighAcross(const uint32_t *sums, const std::vector<Block> &blocks, const uint32_t *weights, const Mean &mean,
                 uchar *target)
{
    static_assert(Channels == 1 || Channels == 3 || Channels == 4, "grey, colour or colour and alpha");
    for (const Block &block : blocks) {
        const uint32_t *column = sums + size_t(block.first) * Channels;
        const uint32_t *weight = weights + block.weights;
        uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int k = 0; k < block.count; ++k, column += Channels) {
            const uint32_t w = weight[k];
            s0 += column[0] * w;
            if constexpr (Channels > 1) {
                s1 += column[1] * w;
                s2 += column[2] * w;
            }
            if constexpr (Channels > 3)
                s3 += column[3] * w;
        }
        target[0] = mean(s0);
        if constexpr (Channels > 1) {
            target[1] = mean(s1);
            target[2] = mean(s2);
        }
        if constexpr (Channels > 3)
            target[3] = mean(s3);
        target += Channels;
    }
}
} // namespace

RowReducer::RowReducer(const QSize &size, QImage::Format format, int factor, int decodedScale, QImage *into)
    : source(size), format(format), factor(factor), scale(decodedScale), decoded(decodedSize(size, decodedScale)),
      channels(channelsOf(format))
{
    if (!takes())
        return;
    reduced = reducedSize(size, factor);
    if (!into) {
        own = QImage(reduced, reducedFormat(format));
        into = &own;
    }
    if (into->isNull() || into->size() != reduced || into->format() != reducedFormat(format))
        return;
    out = into;
    ready = true;
    weighColumns();
}

RowReducer::RowReducer(const QSize &size, QImage::Format format, int factor, int decodedScale, RowHandOff take)
    : source(size), format(format), factor(factor), scale(decodedScale), decoded(decodedSize(size, decodedScale)),
      channels(channelsOf(format))
{
    if (!takes() || !take)
        return;
    reduced = reducedSize(size, factor);
    handOff = std::move(take);
    finished.resize(size_t(reduced.width()) * size_t(channels));
    ready = true;
    weighColumns();
}

void RowReducer::weighColumns()
{
    if (scale == 1)
        return;
    // Block X covers the page's columns [X * block, (X + 1) * block), decoded
    // column i the columns [i * scale, (i + 1) * scale), cut at the page's
    // edge; each decoded column counts for the columns it has in the block.
    const int block = blockSide(source.width(), factor);
    blockColumns.reserve(size_t(reduced.width()));
    for (int X = 0; X < reduced.width(); ++X) {
        const int from = X * block;
        const int to = std::min((X + 1) * block, source.width());
        const int first = from / scale;
        const int last = std::min((to - 1) / scale, decoded.width() - 1);
        blockColumns.push_back({first, last - first + 1, columnWeights.size()});
        for (int i = first; i <= last; ++i)
            columnWeights.push_back(uint32_t(std::min(to, (i + 1) * scale) - std::max(from, i * scale)));
    }
}

bool RowReducer::isValid() const
{
    return ready;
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

QImage::Format RowReducer::reducedFormat(QImage::Format format)
{
    return channelsOf(format) == 1 ? QImage::Format_Grayscale8 : format;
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
    const int outCols = reduced.width();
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

void RowReducer::finish(int outRow, OpenRow &row)
{
    const Mean mean(uint64_t(rowsPerBlock()) * uint64_t(blockSide(source.width(), factor)));
    uchar *target = out ? out->scanLine(outRow) : finished.data();
    const uint32_t *sums = row.sums.data();
    if (scale == 1) {
        for (size_t i = 0; i < row.sums.size(); ++i)
            target[i] = mean(sums[i]);
    } else if (channels == 1) {
        weighAcross<1>(sums, blockColumns, columnWeights.data(), mean, target);
    } else if (channels == 3) {
        weighAcross<3>(sums, blockColumns, columnWeights.data(), mean, target);
    } else {
        weighAcross<4>(sums, blockColumns, columnWeights.data(), mean, target);
    }
    std::fill(row.sums.begin(), row.sums.end(), 0u);
    if (handOff)
        handOff(outRow, target);
}

void RowReducer::addRow(int y, const uchar *row)
{
    if (!ready || y < 0 || y >= decoded.height())
        return;
    ++rowsDone;
    const int block = rowsPerBlock();
    // The page's rows this one covers, cut at the page's edge: at most two
    // blocks' worth, as for columns. A decoded row is summed down the rows
    // of blocks it covers as it is, column by column, and across only once
    // a row of blocks is done.
    const int from = y * scale;
    const int to = std::min(from + scale, source.height());
    const int first = from / block;
    const int split = std::min(to, (first + 1) * block);
    const size_t values = size_t(decoded.width()) * size_t(channels);
    if (OpenRow *open = openRow(first)) {
        if (scale == 1)
            accumulate(row, open->sums);
        else
            addWeighed(open->sums.data(), row, uint32_t(split - from), values);
        addRows(first, *open, split - from);
    }
    if (to > split) {
        if (OpenRow *open = openRow(first + 1)) {
            addWeighed(open->sums.data(), row, uint32_t(to - split), values);
            addRows(first + 1, *open, to - split);
        }
    }
}

RowReducer::OpenRow *RowReducer::openRow(int outRow)
{
    if (outRow >= reduced.height())
        return nullptr; // trailing rows that fill no block
    OpenRow &open = this->open[outRow];
    if (open.sums.empty()) {
        // The sums of the last row of blocks done (left at zero) are taken
        // again rather than allocated.
        open.sums.swap(spare);
        if (open.sums.empty())
            open.sums.assign(size_t(scale == 1 ? reduced.width() : decoded.width()) * size_t(channels), 0);
    }
    return &open;
}

void RowReducer::addRows(int outRow, OpenRow &open, int rows)
{
    open.rows += rows;
    if (open.rows == rowsPerBlock()) {
        finish(outRow, open);
        spare.swap(open.sums);
        this->open.erase(outRow);
    }
}

bool RowReducer::done() const
{
    return ready && rowsDone == decoded.height() && open.empty();
}

QImage RowReducer::result()
{
    if (!out || !done())
        return QImage();
    return *out;
}

} // namespace picconv
