// 4-component JPEGs in a PDF, and the segments the structure reader takes
// for a JPEG's colour and density: those before the first scan, as libjpeg.
#include "convertFixtures.h"
#include "picConvert/jpegStructure.h"
#include "picConvert/tiffCovert.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

using namespace fixtures;

namespace {

// Four inks, one per quadrant of a 64 x 64 picture: paper, cyan, magenta,
// yellow with half black; and the RGB a decoder makes of them.
constexpr int kSide = 64;
const quint8 kInks[4][4] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 128}};
const QColor kInkColours[4] = {QColor(255, 255, 255), QColor(0, 255, 255), QColor(255, 0, 255), QColor(127, 127, 0)};
const QPoint kQuadrantCentres[4] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};

int quadrant(int x, int y)
{
    return (y >= kSide / 2 ? 2 : 0) + (x >= kSide / 2 ? 1 : 0);
}

enum class Kind { Cmyk, Ycck, Colour };

struct Encoding
{
    Kind kind = Kind::Cmyk;
    bool adobe = false; // libjpeg's Adobe segment, before the frame
    bool progressive = false;
};

// A 64 x 64 JPEG written by libjpeg: the inks stored inverted, as CMYK
// JPEGs hold them, or an RGB picture of their colours.
QByteArray encode(const Encoding &e)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    const bool colour = e.kind == Kind::Colour;
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = colour ? 3 : 4;
    info.in_color_space = colour ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    if (e.kind == Kind::Ycck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    info.write_Adobe_marker = e.adobe;
    info.write_JFIF_header = FALSE;
    if (e.progressive)
        jpeg_simple_progression(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(kSide) * info.input_components);
    while (info.next_scanline < info.image_height) {
        unsigned char *out = row.data();
        for (int x = 0; x < kSide; ++x) {
            const int q = quadrant(x, int(info.next_scanline));
            if (colour) {
                const QColor c = kInkColours[q];
                *out++ = static_cast<unsigned char>(c.red());
                *out++ = static_cast<unsigned char>(c.green());
                *out++ = static_cast<unsigned char>(c.blue());
            } else {
                for (int i = 0; i < 4; ++i)
                    *out++ = static_cast<unsigned char>(255 - kInks[q][i]);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), int(size));
    free(buffer);
    return bytes;
}

// An Adobe segment as libjpeg writes it, with the given colour transform.
QByteArray adobeSegment(int transform)
{
    QByteArray segment("\xFF\xEE\x00\x0E" "Adobe\x00\x64\x00\x00\x00\x00", 15);
    return segment.append(char(transform));
}

// A JFIF segment at the given dots per inch, cut to `size` bytes after its
// length (14 in full).
QByteArray jfifSegment(int dpi, int size = 14)
{
    QByteArray body("JFIF\x00\x01\x01\x01", 8);
    body.append(char(dpi >> 8)).append(char(dpi & 0xFF)).append(char(dpi >> 8)).append(char(dpi & 0xFF));
    body.append(QByteArray(2, '\0'));
    body.truncate(size);
    const int length = size + 2;
    return QByteArray("\xFF\xE0", 2).append(char(length >> 8)).append(char(length & 0xFF)).append(body);
}

// The bytes with `segment` put before the start-of-scan marker numbered
// `scan` (0: the first), or before the end of the image when there are fewer.
QByteArray insertBeforeScan(const QByteArray &bytes, const QByteArray &segment, int scan)
{
    int at = -2;
    for (int i = 0; i <= scan; ++i) {
        at = bytes.indexOf(QByteArray("\xFF\xDA", 2), at + 2);
        if (at < 0)
            return bytes.left(bytes.size() - 2) + segment + bytes.right(2);
    }
    return bytes.left(at) + segment + bytes.mid(at);
}

// What libjpeg reads up to the first scan.
struct LibjpegHeader
{
    bool adobe = false;
    int densityUnit = 0;
    int xDensity = 0;
};

LibjpegHeader readHeader(const QByteArray &bytes)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    LibjpegHeader header;
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        header.adobe = info.saw_Adobe_marker;
        header.densityUnit = info.saw_JFIF_marker ? info.density_unit : 0;
        header.xDensity = info.saw_JFIF_marker ? info.X_density : 0;
    }
    jpeg_destroy_decompress(&info);
    return header;
}
} // namespace

TEST(JpegSegments, ColourAndDensityAreTakenBeforeTheFirstScanOnly)
{
    const QByteArray progressive = encode({Kind::Colour, false, true});
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool adobe;
        int xDensity;
    } cases[] = {
        {"Adobe before the first scan", insertBeforeScan(progressive, adobeSegment(1), 0), true, 0},
        {"Adobe after the first scan", insertBeforeScan(progressive, adobeSegment(1), 1), false, 0},
        {"Adobe before the end", insertBeforeScan(progressive, adobeSegment(1), 1000), false, 0},
        {"JFIF before the first scan", insertBeforeScan(progressive, jfifSegment(150), 0), false, 150},
        {"JFIF after the first scan", insertBeforeScan(progressive, jfifSegment(150), 1), false, 0},
        {"JFIF a decoder finds too short", insertBeforeScan(progressive, jfifSegment(150, 13), 0), false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.jpg");
        writeFile(path, c.bytes);
        const picconv::JpegStructure jpeg = picconv::inspectJpeg(path);
        ASSERT_TRUE(jpeg.complete);
        EXPECT_EQ(jpeg.adobe, c.adobe);
        EXPECT_EQ(jpeg.xDensity, c.xDensity);
        EXPECT_EQ(jpeg.densityUnit, c.xDensity > 0 ? 1 : 0);
        const LibjpegHeader header = readHeader(c.bytes);
        EXPECT_EQ(header.adobe, jpeg.adobe);
        EXPECT_EQ(header.xDensity, jpeg.xDensity);
        EXPECT_EQ(header.densityUnit, jpeg.densityUnit);
    }
}

// Whatever the file says of its samples, the page pdftoppm renders shows
// the colours djpeg decodes: CMYK with the Adobe segment before the scan,
// after it, without one, and YCCK.
TEST(CmykPdf, PdfShowsWhatTheDecoderShows)
{
    ASSERT_TRUE(haveProgram("djpeg") && haveProgram("pdftoppm")) << "libjpeg-turbo-progs and poppler-utils are needed";
    const QByteArray plain = encode({Kind::Cmyk, false});
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"CMYK, Adobe segment before the scan", encode({Kind::Cmyk, true})},
        {"CMYK, Adobe segment after the scan", insertBeforeScan(plain, adobeSegment(0), 1)},
        {"CMYK, no Adobe segment", plain},
        {"YCCK", encode({Kind::Ycck, true})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString jpg = dir.filePath("cmyk.jpg");
        writeFile(jpg, c.bytes);
        const QString ppm = dir.filePath("djpeg.ppm");
        int exitCode = -1;
        run("djpeg", {"-pnm", "-outfile", ppm, jpg}, &exitCode);
        ASSERT_EQ(exitCode, 0);
        const QImage decoded(ppm);
        ASSERT_EQ(decoded.size(), QSize(kSide, kSide));

        tiffCovert converter(nullptr);
        for (int factor : {1, 2}) {
            SCOPED_TRACE(factor);
            QString pdf;
            ASSERT_TRUE(factor == 1 ? converter.picToPdf({jpg}, pdf, "a4")
                                    : converter.picToPdfScale({jpg}, pdf, factor, "a4"));
            // The picture fills the printable width of A4 from 10 points in:
            // 287.5 pixels square from (5, 5) at 36 dpi.
            const QImage page = renderPdfPage(pdf, 1, 36, dir.filePath("render"));
            ASSERT_FALSE(page.isNull());
            for (int q = 0; q < 4; ++q) {
                const QPoint p = kQuadrantCentres[q];
                const QColor expected = decoded.pixelColor(p);
                EXPECT_TRUE(near(expected, kInkColours[q], 4)) << q;
                const QColor shown = page.pixelColor(5 + qRound(p.x() * 287.5 / kSide),
                                                     5 + qRound(p.y() * 287.5 / kSide));
                EXPECT_TRUE(near(shown, expected, 8))
                    << q << ": " << shown.name().toStdString() << " against " << expected.name().toStdString();
            }
        }
    }
}
