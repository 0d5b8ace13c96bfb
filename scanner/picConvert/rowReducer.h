#ifndef ROWREDUCER_H
#define ROWREDUCER_H

// Makes a reduced copy of a picture that is decoded a row at a time, so that
// a large page is never held whole: each pixel of the copy is the mean of a
// factor x factor block of the page. Rows may come in any order (a file may
// store its rows from the bottom up); only the rows of blocks still open are
// held. A decoder that scales as it decodes (a JPEG decoder's DCT scaling)
// may give the page already reduced by a smaller factor: each of its pixels
// then counts for the part of a block it covers.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace picconv {

class RowReducer
{
public:
    // The largest factor: the sums of a block stay within 32 bits.
    static constexpr int kMaxFactor = 4096;
    static_assert(uint64_t(kMaxFactor) * kMaxFactor * 255 <= UINT32_MAX, "a block's sum fits its 32 bits");

    // A page of `size` in `format` (Format_Mono with white as 1,
    // Format_Grayscale8, Format_RGB888, Format_BGR888, Format_RGBA8888 or
    // Format_RGBA8888_Premultiplied). With a `decodedScale` of 2 or more,
    // up to the factor, its rows come decoded at that scale: sides divided
    // by it, rounded up (Format_Mono only unscaled). `into`, when given, is
    // where the reduced page goes: of its size and format; not owned.
    RowReducer(const QSize &size, QImage::Format format, int factor, int decodedScale = 1, QImage *into = nullptr);
    // Row `row` of the reduced page, in reducedFormat(), as it is finished.
    using RowHandOff = std::function<void(int row, const uchar *data)>;
    // The same, the reduced rows handed to `take` one at a time in place of a
    // page: only the rows of blocks still open are held.
    RowReducer(const QSize &size, QImage::Format format, int factor, int decodedScale, RowHandOff take);
    RowReducer(const RowReducer &) = delete;
    RowReducer &operator=(const RowReducer &) = delete;

    // False for a format, size or factor this cannot reduce, or when there
    // is no memory for the reduced page.
    bool isValid() const;
    // Sides divided by the factor, rounded down; a side shorter than the
    // factor keeps one pixel. Trailing rows and columns that do not fill a
    // block are left out.
    static QSize reducedSize(const QSize &size, int factor);
    // The reduced page's format for a page in `format`.
    static QImage::Format reducedFormat(QImage::Format format);

    // The size of the rows as they come: the page's, divided by the decoded
    // scale and rounded up.
    static QSize decodedSize(const QSize &size, int decodedScale);

    // Row y of the upright page as it comes (at the decoded scale), in the
    // page's format.
    void addRow(int y, const uchar *row);
    // Whether every row was added, each reduced row finished.
    bool done() const;
    // The reduced page: grey (Format_Grayscale8) for grey and black-and-white
    // pages, otherwise the page's format. Null unless every row was added,
    // and when the rows were handed off.
    QImage result();

private:
    // The sums of a row of blocks still open: a sum a block and channel, or
    // with a decoded scale a sum a decoded column and channel (summed
    // across once the row of blocks is done).
    struct OpenRow
    {
        std::vector<uint32_t> sums;
        int rows = 0; // rows of the page added to it
    };

    // The decoded columns a block covers: the first, how many, and where
    // their weights (the page's columns each covers in the block) start.
    struct BlockColumns
    {
        int first;
        int count;
        size_t weights;
    };

    bool takes() const;
    // With a decoded scale: which decoded columns each block weighs.
    void weighColumns();
    int rowsPerBlock() const;
    // The sums of a row of blocks, made when the first row comes to it;
    // null beyond the last.
    OpenRow *openRow(int outRow);
    // `rows` of the page's rows are in the sums: finished when they are all.
    void addRows(int outRow, OpenRow &open, int rows);
    void accumulate(const uchar *row, std::vector<uint32_t> &sums) const;
    void finish(int outRow, OpenRow &open);

    QSize source;
    QImage::Format format;
    int factor;
    int scale;
    QSize decoded;
    QSize reduced;
    int channels = 0;
    bool ready = false;
    QImage own;
    QImage *out = nullptr;
    RowHandOff handOff;
    std::vector<uchar> finished; // the reduced row being handed off
    std::vector<BlockColumns> blockColumns;
    std::vector<uint32_t> columnWeights;
    std::vector<uint32_t> spare;
    std::map<int, OpenRow> open;
    int rowsDone = 0;
};

} // namespace picconv

#endif // ROWREDUCER_H
