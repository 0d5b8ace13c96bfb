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
#include <map>
#include <vector>

namespace picconv {

class RowReducer
{
public:
    // The largest factor: the sums of a block stay within 32 bits.
    static constexpr int kMaxFactor = 4096;

    // A page of `size` in `format` (Format_Mono with white as 1,
    // Format_Grayscale8, Format_RGB888, Format_BGR888, Format_RGBA8888 or
    // Format_RGBA8888_Premultiplied). With a `decodedScale` of 2 or more,
    // up to the factor, its rows come decoded at that scale: sides divided
    // by it, rounded up (Format_Mono only unscaled).
    RowReducer(const QSize &size, QImage::Format format, int factor, int decodedScale = 1);

    // False for a format, size or factor this cannot reduce, or when there
    // is no memory for the reduced page.
    bool isValid() const;
    // Sides divided by the factor, rounded down; a side shorter than the
    // factor keeps one pixel. Trailing rows and columns that do not fill a
    // block are left out.
    static QSize reducedSize(const QSize &size, int factor);

    // The size of the rows as they come: the page's, divided by the decoded
    // scale and rounded up.
    static QSize decodedSize(const QSize &size, int decodedScale);

    // Row y of the upright page as it comes (at the decoded scale), in the
    // page's format.
    void addRow(int y, const uchar *row);
    // The reduced page: grey (Format_Grayscale8) for grey and black-and-white
    // pages, otherwise the page's format. Null unless every row was added.
    QImage result();

private:
    struct OpenRow
    {
        std::vector<uint32_t> sums;
        int rows = 0; // rows of the page added to it
    };

    // Where a decoded column goes: its part of a block, and of the next.
    struct ColumnShare
    {
        int block;
        uint32_t first;
        uint32_t next;
    };

    bool takes() const;
    int rowsPerBlock() const;
    void addToBlock(int outRow, const uchar *row, uint32_t rows);
    void accumulate(const uchar *row, std::vector<uint32_t> &sums) const;
    void accumulateShares(const uchar *row, uint32_t rows, std::vector<uint32_t> &sums) const;
    void finish(int outRow, const OpenRow &open);

    QSize source;
    QImage::Format format;
    int factor;
    int scale;
    QSize decoded;
    int channels = 0;
    QImage out;
    std::vector<ColumnShare> shares;
    std::map<int, OpenRow> open;
    int rowsDone = 0;
};

} // namespace picconv

#endif // ROWREDUCER_H
