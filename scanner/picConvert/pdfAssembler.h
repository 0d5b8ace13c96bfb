#ifndef PDFASSEMBLER_H
#define PDFASSEMBLER_H

// Builds a PDF document page by page, one picture per page. Picture data is
// only read while the document is written, one page at a time, so memory does
// not grow with the number of pages: a grey or colour JPEG file goes in byte
// for byte, other pictures are decoded then and compressed row by row (DCT
// for colour, Flate for grey and for black and white).

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace picconv {

struct JpegStructure;

struct PixelPicture
{
    QSize size;                     // as loaded, before enlargement
    int repeat = 1;                 // every pixel becomes repeat x repeat pixels
    bool gray = false;              // written as grey, else as RGB
    bool bilevel = false;           // loads as Format_Mono (black, white): written one bit a pixel
    std::function<QImage()> load;   // a null image when the picture cannot be read
    std::function<std::string()> failure; // why load gave none, when it knows
};

class PdfAssembler
{
public:
    PdfAssembler();
    ~PdfAssembler();
    PdfAssembler(const PdfAssembler &) = delete;
    PdfAssembler &operator=(const PdfAssembler &) = delete;

    // `where` is the picture's rectangle in points, PDF space. The JPEG has 1
    // (grey) or 3 (colour) components; its data is drawn into `where` turned
    // as its Exif orientation asks, so that the page shows it upright.
    void addJpegPage(const QString &path, const JpegStructure &jpeg, const QSizeF &page,
                     const QRectF &where);
    void addPixelPage(const PixelPicture &picture, const QSizeF &page, const QRectF &where);
    // Why a picture of this size and form cannot go into a document, told
    // before it is decoded: a colour picture goes in as DCT, whose sides
    // JPEG's limit holds (jpegOutput.h). Empty when it can.
    static QString pixelPageRefusal(const PixelPicture &picture);

    // Asked before each page's picture is read while the document is
    // written: true ends the write as failed.
    void setStopCheck(std::function<bool()> stopped);

    // Writes the whole document to the path; false when a page could not be
    // produced or the file not written (the file is then incomplete).
    bool write(const QString &path);
    // After a failed write: errno of the file write that failed, 0 when a
    // page could not be produced or the system gave no reason.
    int writeError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace picconv

#endif // PDFASSEMBLER_H
