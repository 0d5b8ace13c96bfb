#ifndef PAGESINK_H
#define PAGESINK_H

// Where a decoder puts the rows of a page, one row at a time, so that the
// page is held once, in the form the caller asked for, 8 bits a sample:
// - kept whole, each row converted as it comes (into the caller's own
//   memory when it gives some, such as a matrix's);
// - or reduced as it comes (RowReducer), so that only the reduced page is
//   held, then converted.
// Rows come as stored, in one of the decoders' formats: Format_Mono (white
// is 1), Format_Grayscale8, Format_RGB888, Format_BGR888, Format_RGBA8888 or
// Format_RGBA8888_Premultiplied; from a decoder that scales as it decodes,
// already reduced by part of the factor. A page that its file asks to be
// turned (a JPEG's Exif orientation) is made upright as its rows come, each
// placed straight into its turned place (pageTurn.h).

#include "pageTurn.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <vector>

namespace picconv {

class RowReducer;

// Bytes of one row of a page of this width in a format the sink handles.
qint64 pageRowBytes(int width, QImage::Format format);

// Whether a sink takes rows in this format.
bool isRowFormat(QImage::Format format);

class PageSink
{
public:
    // A page of `size` whose rows come in `rowFormat`, kept as `pageFormat`
    // (the row format, or Format_Grayscale8, Format_RGB888,
    // Format_BGR888, Format_ARGB32 (BGRA in memory), Format_RGBA8888 or
    // Format_RGBA8888_Premultiplied), reduced by `factor` when it is 2 or
    // more. With `onWhite` rows with alpha are laid on white paper (the
    // page format then has no alpha). `into`, when given, is where the page
    // goes: of the page's size (reduced when it is) and format (grey for a
    // reduced black-and-white page) and upright size; not owned. With a
    // `decodedScale` of 2 or more (up to the factor) the rows come decoded
    // at that scale, sides divided by it and rounded up. The page is made
    // upright as the Exif `orientation` (1 to 8) asks; a black-and-white
    // page kept as such is not turned.
    PageSink(const QSize &size, QImage::Format rowFormat, QImage::Format pageFormat, int factor,
             bool onWhite = false, QImage *into = nullptr, int decodedScale = 1, int orientation = 1);
    ~PageSink();
    PageSink(const PageSink &) = delete;
    PageSink &operator=(const PageSink &) = delete;

    // False when the page cannot be made: a format, size or factor this
    // does not take, or no memory for it (outOfMemory()).
    bool isValid() const;
    bool outOfMemory() const;

    // The size of the rows as they come.
    QSize rowsSize() const;
    // Bytes of the page it gives (the reduced page when it reduces), made
    // or not.
    qint64 pageBytes() const;
    // The buffer for stored row y, of rowBytes() bytes, in the row format.
    uchar *row(int y);
    // Row y is complete in the buffer row(y) gave.
    void done(int y);
    qint64 rowBytes() const;

    // The page, reduced when asked, upright; null unless every row was
    // done. A reduced black-and-white page is grey.
    QImage result();

private:
    // Whether a decoder writes its rows into the page itself.
    bool rowsGoStraightIn() const;
    // Stored row y of the kept page's width (reduced when it is), in
    // `from`, converted and placed upright.
    void place(int y, const uchar *row, QImage::Format from);
    // The rows gathered for a turned page placed, the band emptied.
    void placeBand();
    // Rows a quarter-turned page places together: a run of this many pixels
    // on each row of the page it writes.
    static constexpr int kBandRows = 16;

    QSize size;
    QSize stored; // the kept page's size as stored: reduced when it is
    QSize decoded;
    QImage::Format rowFormat;
    QImage::Format pageFormat;
    int factor;
    bool onWhite;
    PageTurn turn;
    QImage::Format kept = QImage::Format_Invalid; // the page's format
    bool valid = false;
    bool noMemory = false;
    QImage own;
    QImage *page = nullptr;
    std::unique_ptr<RowReducer> reducer;
    std::vector<uchar> line;
    std::vector<uchar> band; // rows of a turned page, converted, before they are placed
    int bandCapacity = 0;
    int bandFirst = 0;
    int bandRows = 0;
    int rowsDone = 0;
};

// Row `from` of `width` pixels in `rowFormat` written into `to` in
// `pageFormat` (as PageSink takes them); with `onWhite` alpha is laid on
// white.
void convertRow(const uchar *from, QImage::Format rowFormat, uchar *to, QImage::Format pageFormat, int width,
                bool onWhite);

} // namespace picconv

#endif // PAGESINK_H
