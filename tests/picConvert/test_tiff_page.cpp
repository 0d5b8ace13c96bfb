// getTiffSinglePic, getTiffVecQimage and the two helpers nothing else calls.
#include "childPeak.h"
#include "convertFixtures.h"
#include "largePictures.h"
#include "picConvert/tiffCovert.h"
#include "picConvert/tiffPages.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace fixtures;

namespace {
const QVector<QColor> kRgb = {Qt::red, Qt::green, Qt::blue};

QColor centre(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Forces the machine check for the duration of a scope.
struct ForcedLoongarch
{
    explicit ForcedLoongarch(const char *value) { qputenv("KIV_TEST_LOONGARCH", value); }
    ~ForcedLoongarch() { qunsetenv("KIV_TEST_LOONGARCH"); }
};
} // namespace

class TiffPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        three = writeTiff(dir.filePath("three.tif"), QVector<QSize>(3, QSize(40, 60)), kRgb);
        one = writeTiff(dir.filePath("one.tif"), {QSize(50, 20)}, {Qt::magenta});
        ASSERT_FALSE(three.isEmpty());
        ASSERT_FALSE(one.isEmpty());
    }

    QTemporaryDir dir;
    QString three;
    QString one;
    tiffCovert converter{nullptr};
};

TEST_F(TiffPage, IndexCountsFromZero)
{
    ForcedLoongarch off("no");
    for (int i = 0; i < 3; ++i) {
        const QImage page = converter.getTiffSinglePic(three, i, false);
        ASSERT_FALSE(page.isNull()) << i;
        EXPECT_TRUE(near(centre(page), kRgb[i])) << i;
    }
    EXPECT_TRUE(converter.getTiffSinglePic(three, 3, false).isNull());
    EXPECT_TRUE(converter.getTiffSinglePic(three, -1, false).isNull());
}

TEST_F(TiffPage, NullForOtherSuffixesAndOnLoongarch)
{
    const QString tiff = dir.filePath("three.tiff");
    ASSERT_TRUE(QFile::copy(three, tiff));
    EXPECT_TRUE(converter.getTiffSinglePic(tiff, 0, false).isNull());
    EXPECT_TRUE(converter.getTiffVecQimage(tiff).isEmpty());
    ForcedLoongarch on("yes");
    EXPECT_TRUE(converter.getTiffSinglePic(three, 0, false).isNull());
    EXPECT_TRUE(converter.getTiffSinglePic(one, 0, true).isNull());
    EXPECT_TRUE(converter.getTiffVecQimage(three).isEmpty());
}

TEST_F(TiffPage, ReadAllGivesOnlyTheOnlyPage)
{
    ForcedLoongarch off("no");
    const QImage page = converter.getTiffSinglePic(one, 0, true);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(50, 20));
    EXPECT_TRUE(near(centre(page), Qt::magenta));
    EXPECT_TRUE(converter.getTiffSinglePic(three, 0, true).isNull());
}

TEST_F(TiffPage, OversizedPageIsNotDecoded)
{
    ForcedLoongarch off("no");
    const QString claim = writeRawTiff(dir.filePath("claim.tif"), {{QSize(20, 10), 30, false}, {QSize(40000, 40000), 0, true}});
    EXPECT_FALSE(converter.getTiffSinglePic(claim, 0, false).isNull());
    EXPECT_TRUE(converter.getTiffSinglePic(claim, 1, false).isNull());
    const QVector<QImage> pages = converter.getTiffVecQimage(claim);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_FALSE(pages[0].isNull());
    EXPECT_TRUE(pages[1].isNull());
}

TEST_F(TiffPage, AllPagesInOrder)
{
    ForcedLoongarch off("no");
    const QVector<QImage> pages = converter.getTiffVecQimage(three);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(near(centre(pages[i]), kRgb[i])) << i;
}

TEST_F(TiffPage, DelFilesRemovesWhatExistsAndPicture2PdfMakesNothing)
{
    const QString gone = dir.filePath("gone.jpg");
    converter.delFiles({three, gone});
    EXPECT_FALSE(QFile::exists(three));
    EXPECT_TRUE(QFile::exists(one));

    const QStringList before = folderEntries(dir.path());
    QString dst = QStringLiteral("kept");
    EXPECT_TRUE(converter.picture2Pdf({one}, dst));
    EXPECT_EQ(dst, "kept");
    EXPECT_EQ(folderEntries(dir.path()), before);
}

namespace {
// A page layout as other programs write TIFF files, and the picture it holds.
struct TiffLayout
{
    const char *name;
    uint16_t photometric;
    uint16_t bits;
    uint16_t compression;
    bool tiled;
    uint16_t orientation;
    QImage::Format decoded;
    bool alpha = false;
    uint16_t planar = PLANARCONFIG_CONTIG;
};

const QSize kLayoutSize(37, 150); // several bands of strips or tiles, none full

int sample(int x, int y, int c)
{
    return (x * 5 + y * 11 + c * 70) & 0xff;
}

bool bilevelInk(int x, int y)
{
    return (x + 2 * y) % 3 == 0;
}

QRgb expectedPixel(const TiffLayout &l, int x, int y)
{
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        const int i = sample(x, y, 0);
        return qRgb(i, 255 - i, (i * 3) & 0xff);
    }
    if (l.bits == 1)
        return bilevelInk(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    if (l.photometric == PHOTOMETRIC_MINISBLACK)
        return qRgb(sample(x, y, 0), sample(x, y, 0), sample(x, y, 0));
    return qRgb(sample(x, y, 0), sample(x, y, 1), sample(x, y, 2));
}

// Samples of the file's row `fy` (in the file's own orientation).
std::vector<uint8_t> fileRow(const TiffLayout &l, int fy)
{
    const bool hflip = l.orientation == ORIENTATION_TOPRIGHT || l.orientation == ORIENTATION_BOTRIGHT;
    const bool vflip = l.orientation == ORIENTATION_BOTLEFT || l.orientation == ORIENTATION_BOTRIGHT;
    const int w = kLayoutSize.width();
    const int y = vflip ? kLayoutSize.height() - 1 - fy : fy;
    const int samples = l.photometric == PHOTOMETRIC_RGB ? (l.alpha ? 4 : 3) : 1;
    std::vector<uint8_t> row((size_t(w) * samples * l.bits + 7) / 8, 0);
    for (int fx = 0; fx < w; ++fx) {
        const int x = hflip ? w - 1 - fx : fx;
        if (l.bits == 1) {
            // A set bit is black in min-is-white, white in min-is-black.
            if (bilevelInk(x, y) == (l.photometric == PHOTOMETRIC_MINISWHITE))
                row[size_t(fx) / 8] |= uint8_t(0x80 >> (fx % 8));
            continue;
        }
        for (int c = 0; c < samples; ++c) {
            const int v = c == 3 ? 255 : sample(x, y, c);
            if (l.bits == 16) {
                const uint16_t wide = uint16_t(v * 257);
                std::memcpy(&row[(size_t(fx) * samples + c) * 2], &wide, 2);
            } else {
                row[size_t(fx) * samples + c] = uint8_t(v);
            }
        }
    }
    return row;
}

// Strips of `rowsPerStrip` rows; 0 holds the page in one strip.
bool writeLayoutTiff(const QString &path, const TiffLayout &l, uint32_t rowsPerStrip = 4)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    const int w = kLayoutSize.width();
    const int h = kLayoutSize.height();
    const uint16_t samples = l.photometric == PHOTOMETRIC_RGB ? (l.alpha ? 4 : 3) : 1;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, l.planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, l.compression);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, l.orientation);
    if (l.alpha) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    std::vector<uint16_t> red(256), green(256), blue(256);
    for (int i = 0; i < 256; ++i) {
        red[i] = uint16_t(i * 257);
        green[i] = uint16_t((255 - i) * 257);
        blue[i] = uint16_t(((i * 3) & 0xff) * 257);
    }
    if (l.photometric == PHOTOMETRIC_PALETTE)
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    bool ok = true;
    if (l.tiled) {
        const int tile = 16;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(tile));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(tile));
        const size_t pixelBytes = size_t(samples) * l.bits / 8;
        std::vector<uint8_t> buffer(size_t(tile) * tile * pixelBytes);
        for (int ty = 0; ty < h; ty += tile) {
            for (int tx = 0; tx < w; tx += tile) {
                std::fill(buffer.begin(), buffer.end(), 0);
                for (int r = 0; r < tile && ty + r < h; ++r) {
                    const std::vector<uint8_t> row = fileRow(l, ty + r);
                    const size_t from = size_t(tx) * pixelBytes;
                    const size_t count = std::min<size_t>(size_t(tile) * pixelBytes, row.size() - from);
                    std::copy_n(row.begin() + long(from), count, buffer.begin() + long(size_t(r) * tile * pixelBytes));
                }
                ok = ok && TIFFWriteTile(tiff, buffer.data(), uint32_t(tx), uint32_t(ty), 0, 0) >= 0;
            }
        }
    } else if (l.planar == PLANARCONFIG_SEPARATE) { // 8 bits a sample
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip ? rowsPerStrip : uint32_t(h));
        std::vector<uint8_t> plane(static_cast<size_t>(w));
        for (uint16_t c = 0; c < samples; ++c) {
            for (int r = 0; r < h; ++r) {
                const std::vector<uint8_t> row = fileRow(l, r);
                for (int x = 0; x < w; ++x)
                    plane[size_t(x)] = row[size_t(x) * samples + c];
                ok = ok && TIFFWriteScanline(tiff, plane.data(), uint32_t(r), c) >= 0;
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip ? rowsPerStrip : uint32_t(h));
        for (int r = 0; r < h; ++r) {
            std::vector<uint8_t> row = fileRow(l, r);
            ok = ok && TIFFWriteScanline(tiff, row.data(), uint32_t(r), 0) >= 0;
        }
    }
    TIFFClose(tiff);
    return ok;
}

int wrongPixels(const QImage &page, const TiffLayout &l)
{
    int wrong = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x)
            wrong += page.pixel(x, y) != expectedPixel(l, x, y);
    }
    return wrong;
}

// Layouts other programs write: strips of every kind of picture, turned
// files, tiles and planes stored apart.
const TiffLayout kLayouts[] = {
    {"grey strips, LZW", PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_LZW, false, ORIENTATION_TOPLEFT, QImage::Format_Grayscale8},
    {"grey, bottom-up", PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_NONE, false, ORIENTATION_BOTLEFT, QImage::Format_Grayscale8},
    {"16-bit grey", PHOTOMETRIC_MINISBLACK, 16, COMPRESSION_NONE, false, ORIENTATION_TOPLEFT, QImage::Format_Grayscale8},
    {"1-bit min-is-white", PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_PACKBITS, false, ORIENTATION_TOPLEFT, QImage::Format_Mono},
    {"1-bit G4", PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_CCITTFAX4, false, ORIENTATION_TOPLEFT, QImage::Format_Mono},
    {"1-bit min-is-black, bottom-up", PHOTOMETRIC_MINISBLACK, 1, COMPRESSION_NONE, false, ORIENTATION_BOTLEFT, QImage::Format_Mono},
    {"1-bit, top-right", PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_LZW, false, ORIENTATION_TOPRIGHT, QImage::Format_Mono},
    {"RGB strips, top-right", PHOTOMETRIC_RGB, 8, COMPRESSION_ADOBE_DEFLATE, false, ORIENTATION_TOPRIGHT, QImage::Format_RGB888},
    {"RGB strips, bottom-right", PHOTOMETRIC_RGB, 8, COMPRESSION_LZW, false, ORIENTATION_BOTRIGHT, QImage::Format_RGB888},
    {"RGB tiles, Deflate", PHOTOMETRIC_RGB, 8, COMPRESSION_ADOBE_DEFLATE, true, ORIENTATION_TOPLEFT, QImage::Format_RGB888},
    {"RGB tiles, bottom-right", PHOTOMETRIC_RGB, 8, COMPRESSION_NONE, true, ORIENTATION_BOTRIGHT, QImage::Format_RGB888},
    {"RGB planes apart", PHOTOMETRIC_RGB, 8, COMPRESSION_LZW, false, ORIENTATION_TOPLEFT, QImage::Format_RGB888, false, PLANARCONFIG_SEPARATE},
    {"RGB with alpha", PHOTOMETRIC_RGB, 8, COMPRESSION_PACKBITS, false, ORIENTATION_TOPLEFT, QImage::Format_RGBA8888_Premultiplied, true},
    {"palette", PHOTOMETRIC_PALETTE, 8, COMPRESSION_LZW, false, ORIENTATION_TOPLEFT, QImage::Format_RGB888},
};
} // namespace

// Pages of the layouts decode upright, in their own colours, and survive an
// enlargement by 1 unchanged (black and white comes back as grey: enlarged
// pages have grey edges).
TEST_F(TiffPage, LayoutsDecodeAsTheyLook)
{
    ForcedLoongarch off("no");
    int n = 0;
    for (const TiffLayout &l : kLayouts) {
        SCOPED_TRACE(l.name);
        const QString path = dir.filePath(QStringLiteral("layout%1.tif").arg(++n));
        ASSERT_TRUE(writeLayoutTiff(path, l));
        const QImage page = converter.getTiffSinglePic(path, 0, false);
        ASSERT_EQ(page.size(), kLayoutSize);
        EXPECT_EQ(page.format(), l.decoded);
        EXPECT_EQ(wrongPixels(page, l), 0);

        QString unused;
        ASSERT_TRUE(converter.tiffScale({path}, unused, 1));
        const QImage again = converter.getTiffSinglePic(path, 0, false);
        EXPECT_EQ(again.format(), l.decoded == QImage::Format_Mono ? QImage::Format_Grayscale8 : l.decoded);
        EXPECT_EQ(wrongPixels(again, l), 0);
    }
}

// A page held in one strip decodes to the same picture as in strips of a few
// rows (what it costs is measured from outside, in test_tiff_band_memory).
TEST_F(TiffPage, OneStripPagesDecodeInBands)
{
    int n = 0;
    for (const TiffLayout &l : kLayouts) {
        if (l.tiled)
            continue;
        SCOPED_TRACE(l.name);
        const QString path = dir.filePath(QStringLiteral("strip%1.tif").arg(++n));
        ASSERT_TRUE(writeLayoutTiff(path, l, 0));
        picconv::TiffPageReader reader(path);
        ASSERT_TRUE(reader.open());
        const QImage page = reader.readPage(0);
        ASSERT_EQ(page.size(), kLayoutSize);
        EXPECT_EQ(page.format(), l.decoded);
        EXPECT_EQ(wrongPixels(page, l), 0);
    }
}

namespace {
// The mean of each factor x factor block of the page (channels of the
// upright picture, black and white as 0 and 255), the blocks that the
// reduced page keeps; a side shorter than the factor is one block.
QImage blockMeans(const QImage &page, int factor)
{
    const int bw = std::min(factor, page.width());
    const int bh = std::min(factor, page.height());
    QImage means(std::max(1, page.width() / factor), std::max(1, page.height() / factor), QImage::Format_ARGB32);
    for (int Y = 0; Y < means.height(); ++Y) {
        for (int X = 0; X < means.width(); ++X) {
            int sum[4] = {};
            for (int y = Y * bh; y < (Y + 1) * bh; ++y) {
                for (int x = X * bw; x < (X + 1) * bw; ++x) {
                    const QRgb p = page.pixel(x, y);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    sum[3] += qAlpha(p);
                }
            }
            const int n = bw * bh;
            means.setPixel(X, Y, qRgba((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n,
                                       (sum[3] + n / 2) / n));
        }
    }
    return means;
}

int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}
} // namespace

// A page read reduced is reduced as its rows are decoded, in every layout
// (rows from the bottom, turned, tiled, planes apart, one strip): each pixel
// is the mean of its block of the whole page, black and white pages come
// out grey, and a factor beyond a side makes that side one pixel.
TEST_F(TiffPage, ReducedPagesAreTheMeansOfTheirBlocks)
{
    int n = 0;
    for (const TiffLayout &l : kLayouts) {
        for (const uint32_t rowsPerStrip : {4U, 0U}) {
            if (l.tiled && rowsPerStrip == 0)
                continue;
            SCOPED_TRACE(std::string(l.name) + (rowsPerStrip ? ", strips of 4 rows" : ", one strip"));
            const QString path = dir.filePath(QStringLiteral("reduced%1.tif").arg(++n));
            ASSERT_TRUE(writeLayoutTiff(path, l, rowsPerStrip));
            picconv::TiffPageReader reader(path);
            ASSERT_TRUE(reader.open());
            const QImage whole = reader.readPage(0);
            ASSERT_FALSE(whole.isNull());
            for (const int factor : {3, 64}) {
                SCOPED_TRACE(factor);
                const QImage reduced = reader.readPage(0, factor);
                ASSERT_FALSE(reduced.isNull());
                EXPECT_EQ(reduced.format(), whole.format() == QImage::Format_Mono ? QImage::Format_Grayscale8
                                                                                  : whole.format());
                const QImage expected = blockMeans(whole, factor);
                ASSERT_EQ(reduced.size(), expected.size());
                EXPECT_LE(largestDifference(reduced, expected), 1);
            }
        }
    }
}

// JPEG-compressed colour, as scanners write it, in one strip: libjpeg hands
// the rows over as RGB, one band at a time.
TEST_F(TiffPage, JpegCompressedOneStripPageDecodesInBands)
{
    const QString path = dir.filePath("jpeg.tif");
    const QSize size(301, 203);
    const auto quadrant = [&size](int x, int y) {
        return QColor(x < size.width() / 2 ? 200 : 20, y < size.height() / 2 ? 180 : 40, 100);
    };
    TIFF *tiff = openTiffPageWriter(path, {size, 8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG});
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    std::vector<uint8_t> row(size_t(size.width()) * 3);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QColor c = quadrant(x, y);
            row[size_t(x) * 3] = uint8_t(c.red());
            row[size_t(x) * 3 + 1] = uint8_t(c.green());
            row[size_t(x) * 3 + 2] = uint8_t(c.blue());
        }
        ASSERT_GE(TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0), 0);
    }
    TIFFClose(tiff);

    picconv::TiffPageReader reader(path);
    ASSERT_TRUE(reader.open());
    const QImage page = reader.readPage(0);
    ASSERT_EQ(page.size(), size);
    EXPECT_EQ(page.format(), QImage::Format_RGB888);
    for (const QPoint p : {QPoint(40, 40), QPoint(260, 40), QPoint(40, 170), QPoint(260, 170)})
        EXPECT_TRUE(near(page.pixelColor(p), quadrant(p.x(), p.y()))) << p.x() << "," << p.y();
}

// The child of TiffBandMemory: reads page 1 of the file in the first argument
// reduced by the factor in the second, and reports its resident memory
// before (the program itself) and its peak.
TEST(TiffBandMemoryChild, Read)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by TiffBandMemory in a child process";
    const QStringList args = childpeak::args();
    ASSERT_EQ(args.size(), 2);
    picconv::TiffPageReader reader(args.at(0));
    if (!reader.open()) {
        childpeak::report(QStringLiteral("refused: ") + reader.error());
        childpeak::reportPeak();
        return;
    }
    childpeak::report(QStringLiteral("before %1").arg(childpeak::peakMiB()));
    const QImage page = reader.readPage(0, args.at(1).toInt());
    childpeak::report(QStringLiteral("read %1 x %2").arg(page.width()).arg(page.height()));
    if (page.isNull())
        childpeak::report(reader.error());
    childpeak::reportPeak();
}

// A blank grey page of 300 Mpixel held in one LZW strip (a small file) is
// decoded a band of rows at a time, as measured from outside: read whole it
// costs its own 300 MB and little more, read reduced next to nothing.
// Decoding the strip at once would add 300 MB either way.
TEST(TiffBandMemory, AOneStripPageIsDecodedInBands)
{
    const QSize size(17320, 17320);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("strip.tif"));
    ASSERT_TRUE(largepictures::writeBlankGreyStripTiff(path, size));
    const struct
    {
        int factor;
        double pageMiB; // the page the reader hands back
    } cases[] = {{8, 5}, {1, 286}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.factor);
        const childpeak::Run run =
            childpeak::run(QStringLiteral("TiffBandMemoryChild.Read"), {path, QString::number(c.factor)}, 120000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_EQ(run.lines.size(), 2);
        EXPECT_EQ(run.lines.at(1), QStringLiteral("read %1 x %1").arg(size.width() / c.factor));
        const double before = run.lines.at(0).mid(7).toDouble();
        std::printf("factor %d: %.0f MiB before, peak %.0f MiB\n", c.factor, before, run.peakMiB);
#ifndef __SANITIZE_ADDRESS__
        EXPECT_LT(run.peakMiB - before, c.pageMiB + 64);
#endif
    }
}

// libtiff may allocate at most 256 MiB at once. Its WebP codec decodes a
// strip whole into one buffer of the strip's pixels: a TIFF page of 16383 x
// 16383 RGB whose one strip is a lossless WebP of 30 bytes (its headers far
// within what a walk of them may read) would have it allocate 768 MiB and
// fill them. The page is refused when libtiff asks for the buffer, and says
// so; read from outside, the reader never holds it.
TEST(TiffBandMemory, OneAllocationOfLibtiffIsHeldToItsLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("webp.tif"));
    ASSERT_TRUE(largepictures::writeWebpStripTiff(path, QSize(16383, 16383)));
    ASSERT_LT(QFileInfo(path).size(), 1024);
    const childpeak::Run run = childpeak::run(QStringLiteral("TiffBandMemoryChild.Read"), {path, "8"}, 120000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 3);
    EXPECT_EQ(run.lines.at(1), QStringLiteral("read 0 x 0"));
    EXPECT_EQ(run.lines.at(2), QStringLiteral("page 1 does not decode: libtiff would allocate more than 268435456 "
                                              "bytes at once"));
    const double before = run.lines.at(0).mid(7).toDouble();
    std::printf("%.0f MiB before, peak %.0f MiB\n", before, run.peakMiB);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(run.peakMiB - before, 256);
#endif
}

namespace {
// An 8-bit grey page in one Deflate strip whose byte count says `claimed`
// (0: the strip's own size).
struct StripPage
{
    QSize size;
    QByteArray strip;
    qint64 claimed = 0;
};

// A little-endian TIFF of those pages, each directory followed by its
// strip; past the last strip nothing but a hole up to what it claims (a
// sparse file).
bool writeStripPagesTiff(const QString &path, const QVector<StripPage> &pages)
{
    QByteArray out("II*\0", 4);
    const auto u16 = [&out](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&u16](quint32 v) { u16(quint16(v & 0xFFFF)); u16(quint16(v >> 16)); };
    u32(8);
    const quint32 entries = 9;
    qint64 end = 0;
    for (int i = 0; i < pages.size(); ++i) {
        const StripPage &page = pages.at(i);
        const quint32 dataAt = quint32(out.size()) + 2 + 12 * entries + 4;
        const quint32 next = i + 1 < pages.size() ? dataAt + quint32(page.strip.size() + page.strip.size() % 2) : 0;
        const qint64 claimed = page.claimed > 0 ? page.claimed : page.strip.size();
        u16(quint16(entries));
        const auto entry = [&](quint16 tag, quint16 type, quint32 value) {
            u16(tag);
            u16(type);
            u32(1);
            if (type == 3) {
                u16(quint16(value));
                u16(0);
            } else {
                u32(value);
            }
        };
        entry(256, 4, quint32(page.size.width()));  // ImageWidth
        entry(257, 4, quint32(page.size.height())); // ImageLength
        entry(258, 3, 8);                           // BitsPerSample
        entry(259, 3, 8);                           // Compression: Deflate
        entry(262, 3, 1);                           // Photometric: black is zero
        entry(273, 4, dataAt);                      // StripOffsets
        entry(277, 3, 1);                           // SamplesPerPixel
        entry(278, 4, quint32(page.size.height())); // RowsPerStrip
        entry(279, 4, quint32(claimed));            // StripByteCounts
        u32(next);
        out.append(page.strip);
        if (next != 0 && page.strip.size() % 2 != 0)
            out.append('\0');
        end = dataAt + claimed;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.resize(qMax(end, qint64(out.size())));
}

// Samples of noise: Deflate makes them a little larger.
QByteArray noiseSamples(int count)
{
    QByteArray samples(count, Qt::Uninitialized);
    quint32 state = 7;
    for (char &sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = char(state >> 24);
    }
    return samples;
}

// A page's samples as one zlib stream.
QByteArray deflated(const QByteArray &samples)
{
    return qCompress(samples, 9).mid(4); // after Qt's own length
}
} // namespace

// libtiff reads a strip's compressed data whole: a sparse file whose one
// strip claims 512 MiB for a grey A4 page at 600 dpi (4960 x 7016, 34.8 MB
// of pixels) has the page refused from its headers, the reader never
// holding the claimed bytes, read from outside; the file's other pages read.
// Compressed data a little larger than its pixels (noise, which Deflate
// cannot shrink) is read; the edge is twice the pixels and 64 KiB:
// 69,664,256 bytes for that page.
TEST(TiffBandMemory, AStripClaimingFarMoreThanItsPixelsIsRefused)
{
    QTemporaryDir dir;
    const QSize a4(4960, 7016);
    const QByteArray blank = deflated(QByteArray(4960 * 7016, char(255)));
    const QByteArray noise = deflated(noiseSamples(500 * 400));
    ASSERT_GT(noise.size(), 500 * 400);
    const QString refusal = QStringLiteral("page %1 is refused: its strip 1 claims 536870912 bytes of compressed "
                                           "data, beyond 69664256 for 34799360 bytes of pixels");
    const QString claiming = dir.filePath(QStringLiteral("claiming.tif"));
    ASSERT_TRUE(writeStripPagesTiff(claiming, {{a4, blank, qint64(512) << 20}}));
    const childpeak::Run run = childpeak::run(QStringLiteral("TiffBandMemoryChild.Read"), {claiming, "1"}, 120000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 3);
    EXPECT_EQ(run.lines.at(1), QStringLiteral("read 0 x 0"));
    EXPECT_EQ(run.lines.at(2), refusal.arg(1));
    std::printf("a strip claiming 512 MiB: peak %.0f MiB\n", run.peakMiB);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_GT(run.peakMiB, 0);
    EXPECT_LT(run.peakMiB, 600);
#endif

    const QString second = dir.filePath(QStringLiteral("second.tif"));
    ASSERT_TRUE(writeStripPagesTiff(second, {{QSize(500, 400), noise}, {a4, blank, qint64(512) << 20}}));
    picconv::TiffPageReader both(second);
    ASSERT_TRUE(both.open()) << both.error().toStdString();
    EXPECT_EQ(both.readPage(0, 4).size(), QSize(125, 100)) << both.error().toStdString();
    EXPECT_TRUE(both.readPage(1, 4).isNull());
    EXPECT_EQ(both.error(), refusal.arg(2));

    const struct
    {
        const char *name;
        StripPage page;
        bool reads;
    } cases[] = {
        {"its own size", {a4, blank}, true},
        {"at the edge", {a4, blank, 69664256}, true},
        {"one byte beyond", {a4, blank, 69664257}, false},
        {"noise, larger compressed", {QSize(500, 400), noise}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("page.tif"));
        ASSERT_TRUE(writeStripPagesTiff(path, {c.page}));
        picconv::TiffPageReader reader(path);
        ASSERT_TRUE(reader.open()) << reader.error().toStdString();
        const QImage page = reader.readPage(0, 4);
        EXPECT_EQ(page.size(), c.reads ? c.page.size / 4 : QSize(0, 0)) << reader.error().toStdString();
        if (!c.reads) {
            EXPECT_TRUE(reader.error().startsWith(QLatin1String("page 1 is refused: its strip 1 claims 69664257 bytes")))
                << reader.error().toStdString();
        }
    }
}
