#ifndef PDFPAGEFRAME_H
#define PDFPAGEFRAME_H

// Page size and picture placement of the PDF writers, in points.

#include <QRectF>
#include <QSizeF>
#include <QString>

namespace picconv {

struct PdfPageFrame
{
    QSizeF page;       // portrait page size
    QRectF printable;  // page less the margins, top-left origin
};

// Page frame for a page-size word already upper-cased: LETTER, LEGAL, A5, B5,
// FOLIO, anything else A4.
PdfPageFrame pdfPageFrame(const QString &upperName);

// Where a picture of the given size lands, as a rectangle in PDF space
// (origin at the bottom-left corner of the page): its top-left corner at the
// printable area's top-left corner, drawn at `scale` points per pixel, or
// smaller just enough that it stays inside the printable area.
QRectF placePicture(const PdfPageFrame &frame, const QSizeF &pixels, double scale);

} // namespace picconv

#endif // PDFPAGEFRAME_H
