#include "pageTurn.h"

#include <cstddef>
#include <cstring>

namespace picconv {

namespace {
template <int Bytes>
void copyPixels(const uchar *from, uchar *to, std::ptrdiff_t step, int width)
{
    for (int x = 0; x < width; ++x, from += Bytes, to += step)
        std::memcpy(to, from, Bytes);
}
} // namespace

PageTurn::PageTurn(int orientation) : value(orientation >= 2 && orientation <= 8 ? orientation : 1) {}

QSize PageTurn::upright(const QSize &stored) const
{
    return swapsSides() ? stored.transposed() : stored;
}

void PageTurn::placeRow(const uchar *row, int y, const QSize &stored, int bytesPerPixel, QImage &page) const
{
    const int width = stored.width();
    const int height = stored.height();
    const std::ptrdiff_t line = page.bytesPerLine();
    // Where the row's first pixel lands and how far its next one is from it:
    // along a row of the page for 1 to 4, down or up a column for 5 to 8.
    int firstX = 0;
    int firstY = 0;
    std::ptrdiff_t step = bytesPerPixel;
    switch (value) {
    case 2:
        firstX = width - 1, firstY = y, step = -bytesPerPixel;
        break;
    case 3:
        firstX = width - 1, firstY = height - 1 - y, step = -bytesPerPixel;
        break;
    case 4:
        firstX = 0, firstY = height - 1 - y;
        break;
    case 5:
        firstX = y, firstY = 0, step = line;
        break;
    case 6:
        firstX = height - 1 - y, firstY = 0, step = line;
        break;
    case 7:
        firstX = height - 1 - y, firstY = width - 1, step = -line;
        break;
    case 8:
        firstX = y, firstY = width - 1, step = -line;
        break;
    default:
        firstX = 0, firstY = y;
        break;
    }
    uchar *to = page.scanLine(firstY) + std::ptrdiff_t(firstX) * bytesPerPixel;
    switch (bytesPerPixel) {
    case 1:
        copyPixels<1>(row, to, step, width);
        break;
    case 3:
        copyPixels<3>(row, to, step, width);
        break;
    case 4:
        copyPixels<4>(row, to, step, width);
        break;
    default:
        break;
    }
}

} // namespace picconv
