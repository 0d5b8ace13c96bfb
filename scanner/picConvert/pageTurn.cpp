#include "pageTurn.h"

#include <cstring>

namespace picconv {

namespace {
// `count` pixels from `from`, `fromStep` bytes apart, to `to`, `toStep`
// bytes apart.
template <int Bytes>
void copyPixels(const uchar *from, std::ptrdiff_t fromStep, uchar *to, std::ptrdiff_t toStep, int count)
{
    for (int i = 0; i < count; ++i, from += fromStep, to += toStep)
        std::memcpy(to, from, Bytes);
}

void copyPixels(int bytes, const uchar *from, std::ptrdiff_t fromStep, uchar *to, std::ptrdiff_t toStep, int count)
{
    switch (bytes) {
    case 1:
        copyPixels<1>(from, fromStep, to, toStep, count);
        break;
    case 3:
        copyPixels<3>(from, fromStep, to, toStep, count);
        break;
    case 4:
        copyPixels<4>(from, fromStep, to, toStep, count);
        break;
    default:
        break;
    }
}
} // namespace

PageTurn::PageTurn(int orientation) : value(orientation >= 2 && orientation <= 8 ? orientation : 1) {}

QSize PageTurn::upright(const QSize &stored) const
{
    return swapsSides() ? stored.transposed() : stored;
}

void PageTurn::placeRows(const uchar *rows, std::ptrdiff_t line, int first, int count, const QSize &stored,
                         int bytesPerPixel, QImage &page) const
{
    const int width = stored.width();
    const int height = stored.height();
    const std::ptrdiff_t pageLine = page.bytesPerLine();
    uchar *const bits = page.bits();
    const std::ptrdiff_t pixel = bytesPerPixel;
    if (!swapsSides()) {
        // Each row stays a row, mirrored across for 2 and 3, moved to the
        // other end for 3 and 4.
        const bool across = value == 2 || value == 3;
        for (int i = 0; i < count; ++i) {
            const int y = first + i;
            const int to = value == 3 || value == 4 ? height - 1 - y : y;
            uchar *start = bits + to * pageLine + (across ? (width - 1) * pixel : 0);
            copyPixels(bytesPerPixel, rows + i * line, pixel, start, across ? -pixel : pixel, width);
        }
        return;
    }
    // Column x of the stored page is row x (5, 6) or width - 1 - x (7, 8) of
    // the page; stored row y lands in column y (5, 8) or height - 1 - y (6,
    // 7), so the band is a run along that row, forwards or backwards.
    const bool forwards = value == 5 || value == 8;
    const int leftmost = forwards ? first : height - first - count;
    const uchar *firstSource = forwards ? rows : rows + (count - 1) * line;
    const std::ptrdiff_t sourceStep = forwards ? line : -line;
    for (int x = 0; x < width; ++x) {
        const int to = value == 5 || value == 6 ? x : width - 1 - x;
        copyPixels(bytesPerPixel, firstSource + x * pixel, sourceStep, bits + to * pageLine + leftmost * pixel, pixel,
                   count);
    }
}

} // namespace picconv
