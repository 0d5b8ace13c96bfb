// A multi-page TIFF of JPEG pages: each page decoded a row at a time and
// written deflate-compressed, so only one row is ever held.
#include "simdocument.h"
#include "simjpegpage.h"

#include <QFile>
#include <QFileInfo>

#include <tiffio.h>

namespace kivsim {

namespace {

// Lets unique_ptr close the TIFF on every early return, so a failed page does not leak the handle.
struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

void describePage(TIFF *tiff, const simjpeg::Info &info, int dpi, int index, int count)
{
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // The page number is given as a zero-based index together with the total page count.
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(index), uint16_t(count));
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(info.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(info.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(info.components));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, info.components == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // Passing 0 lets libtiff pick a strip height suited to the row width.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(dpi));
}

} // namespace

QString simWriteTiff(const QString &path, const QVector<SimServedFile> &pages, int dpi)
{
    // Every page is inspected before the file is opened. A bad JPEG or a total pixel count over
    // the limit returns without creating the output.
    const simjpeg::Pages looked = simjpeg::inspectAll(pages);
    if (!looked.error.isEmpty())
        return looked.error;
    if (looked.pixels > simdoc::kMaxPixels)
        return QStringLiteral("the pages hold more than %1 Mpixel").arg(simdoc::kMaxPixels / 1000000);
    const QVector<simjpeg::Info> &infos = looked.infos;

    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
    if (!tiff)
        return QStringLiteral("%1 not written").arg(path);
    for (int i = 0; i < pages.size(); ++i) {
        const simjpeg::Info &info = infos.at(i);
        // A page's own resolution wins when it is positive; the dpi argument is used only as a
        // fallback.
        describePage(tiff.get(), info, info.dpi > 0 ? info.dpi : dpi, i, pages.size());
        TIFF *out = tiff.get();
        const QString error = simjpeg::decodeRows(pages.at(i), info, [out](const unsigned char *row, int y) {
            // libtiff takes a non-const row pointer. A false return is meant to make decodeRows
            // stop with an error.
            return TIFFWriteScanline(out, const_cast<unsigned char *>(row), uint32_t(y), 0) == 1;
        });
        if (!error.isEmpty())
            return error;
        // Writing the directory ends this page, so the next describePage starts a new one.
        if (!TIFFWriteDirectory(tiff.get()))
            return QStringLiteral("%1 not written").arg(path);
        // The size on disk is checked after each page. Going over the limit returns an error
        // partway through the document.
        if (QFileInfo(path).size() > simdoc::kMaxBytes)
            return QStringLiteral("the document grew beyond %1 MiB").arg(simdoc::kMaxBytes >> 20);
    }
    // The file is closed before the last size check so that the check counts everything flushed on
    // close.
    tiff.reset();
    return QFileInfo(path).size() > 0 ? QString() : QStringLiteral("%1 not written").arg(path);
}

} // namespace kivsim
