#ifndef PICTUREREADERIMPL_H
#define PICTUREREADERIMPL_H

// PictureReader's state, shared by its files: pictureReader.cpp (headers and
// bounds), pictureDecode.cpp (pages decoded into the form asked for) and
// pictureMatrix.cpp (pages as OpenCV matrices).

#include "pictureReader.h"
#include "tiffPages.h"

#include <QFile>
#include <QVector>
#include <exception>
#include <functional>

namespace picconv {

class PageSink;

// The page format wanted for rows that come in a decoder's row format.
using PageFormatChoice = std::function<QImage::Format(QImage::Format rowFormat)>;

struct PictureReader::Impl
{
    QString path;
    PictureKind kind = PictureKind::Unknown;
    QVector<QSize> sizes;
    QVector<PageForm> forms;
    JpegStructure jpeg;
    std::unique_ptr<TiffPageReader> tiff;
    // PNG: the rows' format as libpng gives them; BMP and PNM: the format of
    // Qt's picture.
    QImage::Format decodedFormat = QImage::Format_Invalid;
    int enlarge = 1;
    PageNeed need = PageNeed::Whole;
    bool opened = false;
    QString problem;
    bool noMemory = false;
    bool tooLarge = false; // the last refusal was for the bounds (isTooLargeToRead)

    bool refuse(const QString &why);
    // A read that failed: why, and whether for want of memory.
    void fail(const QString &why, bool memory = false);
    QString capRefusal(int index) const;
    // Whether a page decoded whole, holding `bytes` at once, is within
    // kMaxWholeDecodeBytes; refused otherwise.
    bool withinWholeDecode(qint64 bytes);

    bool openTiff();
    bool openJpeg(QFile &file);
    bool openOther(const QByteArray &head);
    bool openPng();
    bool openWebp();
    bool openWithQt(const QByteArray &head);

    // Page `index` (at most one page but for TIFF) reduced by `factor`, in
    // the page format `choose` gives for the decoder's rows, with alpha on
    // white when asked; at full size into `into` when given. Null, with the
    // failure noted, when it does not decode.
    QImage decode(int index, int factor, const PageFormatChoice &choose, bool onWhite, QImage *into);
    QImage decodeTiff(int index, int factor, const PageFormatChoice &choose, bool onWhite, QImage *into);
    QImage decodePng(int factor, const PageFormatChoice &choose, bool onWhite, QImage *into);
    QImage decodeWebp(int factor, const PageFormatChoice &choose, bool onWhite, QImage *into);
    QImage decodeJpeg(int factor, const PageFormatChoice &choose, bool onWhite, QImage *into);
    // The factor page `index` is read at when `factor` is asked: raised on
    // a reducing path until what a JPEG's decoder keeps fits its bound.
    int readFactor(int index, int factor) const;
    // A JPEG that its decoder keeps whole as coefficients, with a page of
    // `pageBytes` as output, held to the bound of the path's need: why it is
    // refused (too large to read), or nothing.
    QString jpegHoldRefusal(qint64 pageBytes) const;
    // Why a decode that holds `bytes` with its page is refused; nothing
    // when it is within the bound.
    QString holdRefusal(qint64 bytes) const;
    // BMP and PNM: Qt's picture, whole; its rows are then converted.
    QImage readWithQt();
    QImage decodeWithQt(int factor, const PageFormatChoice &choose, bool onWhite, QImage *into);
    // The format a page's rows come in from its decoder.
    QImage::Format rowFormat(int index) const;
    // The sink's page; a failure noted when there is none.
    QImage sinkResult(PageSink &sink);

    // Runs a decode, turning whatever it throws into a failed read.
    template <typename Decode>
    auto guarded(Decode decode) -> decltype(decode())
    {
        try {
            return decode();
        } catch (...) {
            failOnException(std::current_exception());
        }
        return decltype(decode())();
    }
    void failOnException(std::exception_ptr thrown);
};

} // namespace picconv

#endif // PICTUREREADERIMPL_H
