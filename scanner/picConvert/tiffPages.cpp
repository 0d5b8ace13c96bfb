#include "tiffPages.h"

#include "common/kivLog.h"

#include <QFile>
#include <opencv2/core.hpp>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace picconv {

namespace {
// Far beyond any scan job; ends a file whose directories never end.
constexpr int kMaxPages = 10000;

int logTiffMessage(TIFF *, void *userData, const char *module, const char *format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    if (userData)
        KIV_LOG_ERROR("tiff {}: {}", module ? module : "", text);
    else
        KIV_LOG_INFO("tiff {}: {}", module ? module : "", text);
    return 1;
}

TIFF *openTiff(const QString &path, const char *mode)
{
    static int errorTag = 1;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, logTiffMessage, &errorTag);
    TIFFOpenOptionsSetWarningHandlerExtR(options, logTiffMessage, nullptr);
    TIFF *tiff = TIFFOpenExt(QFile::encodeName(path).constData(), mode, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}
} // namespace

QVector<TiffPageHeader> readTiffPageHeaders(const QString &path)
{
    QVector<TiffPageHeader> pages;
    TIFF *tiff = openTiff(path, "r");
    if (!tiff)
        return pages;
    do {
        uint32_t width = 0;
        uint32_t height = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TiffPageHeader page;
        page.size = QSize(int(qMin<uint32_t>(width, INT_MAX)), int(qMin<uint32_t>(height, INT_MAX)));
        float xres = 0;
        float yres = 0;
        uint16_t unit = RESUNIT_INCH;
        if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yres)
            && xres > 0 && yres > 0) {
            page.hasResolution = true;
            page.xResolution = xres;
            page.yResolution = yres;
            TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
            page.resolutionUnit = unit;
        }
        uint16_t photometric = 0;
        page.palette = TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_PALETTE;
        pages.append(page);
    } while (pages.size() < kMaxPages && TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return pages;
}

struct TiffPageWriter::Impl
{
    QString path;
    TIFF *tiff = nullptr;
    bool failed = false;
};

TiffPageWriter::TiffPageWriter(const QString &path) : d(std::make_unique<Impl>())
{
    d->path = path;
}

TiffPageWriter::~TiffPageWriter()
{
    if (d->tiff)
        TIFFClose(d->tiff);
}

bool TiffPageWriter::open()
{
    d->tiff = openTiff(d->path, "w");
    return d->tiff != nullptr;
}

bool TiffPageWriter::addPage(const cv::Mat &page, const TiffPageHeader &resolution)
{
    TIFF *tiff = d->tiff;
    const int channels = page.channels();
    if (!tiff || d->failed || page.depth() != CV_8U || (channels != 1 && channels != 3 && channels != 4)) {
        d->failed = true;
        return false;
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(page.cols));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(page.rows));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    if (channels == 4) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (resolution.hasResolution) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, resolution.xResolution);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, resolution.yResolution);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(resolution.resolutionUnit));
    }

    // OpenCV keeps blue first; TIFF wants red first.
    std::vector<uchar> line(size_t(page.cols) * channels);
    for (int y = 0; y < page.rows; ++y) {
        const uchar *src = page.ptr<uchar>(y);
        if (channels == 1) {
            std::copy(src, src + line.size(), line.begin());
        } else {
            for (int x = 0; x < page.cols; ++x) {
                const uchar *px = src + size_t(x) * channels;
                uchar *out = line.data() + size_t(x) * channels;
                out[0] = px[2];
                out[1] = px[1];
                out[2] = px[0];
                if (channels == 4)
                    out[3] = px[3];
            }
        }
        if (TIFFWriteScanline(tiff, line.data(), uint32_t(y), 0) < 0) {
            d->failed = true;
            return false;
        }
    }
    if (!TIFFWriteDirectory(tiff)) {
        d->failed = true;
        return false;
    }
    return true;
}

bool TiffPageWriter::close()
{
    if (!d->tiff)
        return false;
    const bool flushed = TIFFFlush(d->tiff) != 0;
    TIFFClose(d->tiff);
    d->tiff = nullptr;
    return flushed && !d->failed;
}

} // namespace picconv
