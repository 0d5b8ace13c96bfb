#ifndef PAGETURN_H
#define PAGETURN_H

// The turn an Exif orientation asks for, which makes a page upright as
// picture viewers show it: 1 upright, 2 mirrored across, 3 a half turn, 4
// mirrored top to bottom, 5 mirrored about the main diagonal, 6 a quarter
// turn clockwise, 7 mirrored about the other diagonal, 8 a quarter turn
// counter-clockwise. The rows of a stored page are placed straight into
// their upright places as they come, so that the page is never held twice.

#include <QImage>
#include <QSize>

#include <cstddef>

namespace picconv {

class PageTurn
{
public:
    // Any value but 2 to 8 leaves the page as stored.
    explicit PageTurn(int orientation = 1);

    int orientation() const { return value; }
    bool isUpright() const { return value == 1; }
    // Whether the sides are swapped (5 to 8).
    bool swapsSides() const { return value >= 5; }
    // The upright size of a page stored at `stored`.
    QSize upright(const QSize &stored) const;

    // Rows first to first + count - 1 of a page stored at `stored`, each
    // `line` bytes after the one before, `bytesPerPixel` (1, 3 or 4) bytes a
    // pixel, written into their upright places in `page` (of the upright
    // size, the same bytes a pixel). A quarter turn makes each stored column
    // a row of the page: a band of rows placed together writes a run along
    // each, where a single row would write one pixel on every row.
    void placeRows(const uchar *rows, std::ptrdiff_t line, int first, int count, const QSize &stored,
                   int bytesPerPixel, QImage &page) const;

private:
    int value;
};

} // namespace picconv

#endif // PAGETURN_H
