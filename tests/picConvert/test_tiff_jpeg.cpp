// JPEG data inside a TIFF (compression 7): pages as devices and libtiff
// write them read as libtiff itself decodes them, whatever the caller takes
// them for; strips whose decoder would hold or work beyond what a JPEG file
// may are refused from their markers, at the edges with pages of real sizes;
// memory that runs out inside a strip is named.
#include "childPeak.h"
#include "convertFixtures.h"
#include "jpegBomb.h"
#include "largePictures.h"
#include "picConvert/pictureReader.h"
#include "picConvert/tiffCovert.h"
#include "picConvert/tiffPages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <vector>

using picconv::PageNeed;

namespace {
// Page `index` as libtiff's own picture reading gives it.
QImage libtiffPicture(const QString &path, int index)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return QImage();
    uint32_t width = 0;
    uint32_t height = 0;
    QImage picture;
    if (TIFFSetDirectory(tiff, uint16_t(index)) && TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width)
        && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)) {
        std::vector<uint32_t> raster(size_t(width) * height);
        if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1)) {
            picture = QImage(int(width), int(height), QImage::Format_RGB32);
            for (uint32_t y = 0; y < height; ++y) {
                for (uint32_t x = 0; x < width; ++x) {
                    const uint32_t p = raster[size_t(y) * width + x];
                    picture.setPixel(int(x), int(y), qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
                }
            }
        }
    }
    TIFFClose(tiff);
    return picture;
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
}

const QString kArithmeticJpeg = QStringLiteral(KIV_TEST_DATA "/flat_17320_arithmetic_progressive.jpg");
} // namespace

// Baseline pages with their tables in JPEGTables, in strips and in one
// strip, colour with the chroma halved and grey, as libtiff writes them for
// devices, and progressive pages as libjpeg writes them: read whole and
// reduced, for a path that takes them reduced and for one that needs them
// whole, each is the picture libtiff decodes.
TEST(TiffJpeg, PagesAsDevicesWriteThemReadAsLibtiffDecodesThem)
{
    const QSize size(301, 213); // strips, blocks and chroma pairs cut off at the edges
    const struct
    {
        const char *name;
        std::function<bool(const QString &)> write;
        QImage::Format format;
    } cases[] = {
        {"colour, strips of 16 rows", [&](const QString &p) { return largepictures::writeJpegTiff(p, size, true, 16); },
         QImage::Format_RGB888},
        {"colour, one strip", [&](const QString &p) { return largepictures::writeJpegTiff(p, size, true, 0); },
         QImage::Format_RGB888},
        {"grey, strips of 8 rows", [&](const QString &p) { return largepictures::writeJpegTiff(p, size, false, 8); },
         QImage::Format_Grayscale8},
        {"progressive colour",
         [&](const QString &p) {
             return largepictures::writeJpegStripTiff(p, largepictures::progressiveJpeg(size, true), size, 3);
         },
         QImage::Format_RGB888},
        {"progressive grey",
         [&](const QString &p) {
             return largepictures::writeJpegStripTiff(p, largepictures::progressiveJpeg(size, false), size, 1);
         },
         QImage::Format_Grayscale8},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("page%1.tif").arg(++n));
        ASSERT_TRUE(c.write(path));
        const QImage expected = libtiffPicture(path, 0);
        ASSERT_EQ(expected.size(), size);
        for (const PageNeed need : {PageNeed::Reduced, PageNeed::Whole}) {
            SCOPED_TRACE(need == PageNeed::Reduced ? "reduced" : "whole");
            picconv::PictureReader reader(path);
            reader.setPageNeed(need);
            ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
            const QImage page = reader.readImage(0);
            ASSERT_FALSE(page.isNull()) << reader.refusal().toStdString();
            EXPECT_EQ(page.format(), c.format);
            EXPECT_EQ(differingPixels(page, expected), 0);
            EXPECT_EQ(reader.readImage(0, 3).size(), QSize(100, 71));
        }
    }
}

// Pages with JPEG strips as devices and libtiff write them, A4 at 300 dpi,
// convert on every operation as any page does.
TEST(TiffJpeg, PagesAsDevicesWriteThemConvert)
{
    const QSize a4(2480, 3508);
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour" : "grey");
        QTemporaryDir dir;
        const QString tif = dir.filePath("scan.tif");
        ASSERT_TRUE(largepictures::writeJpegTiff(tif, a4, colour, 16));
        tiffCovert converter;
        const QImage page = converter.getTiffSinglePic(tif, 0, false);
        EXPECT_EQ(differingPixels(page.convertToFormat(QImage::Format_RGB32), libtiffPicture(tif, 0)), 0);
        QString pdf;
        ASSERT_TRUE(converter.picToPdf({tif}, pdf, QStringLiteral("A4")));
        const QVector<fixtures::PdfImage> images = fixtures::pdfImages(pdf);
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(images[0].size, a4);
        EXPECT_EQ(images[0].colour, colour ? "rgb" : "gray");
        QVector<QString> jpegs;
        ASSERT_TRUE(converter.covertTiffToJpg({tif}, jpegs));
        ASSERT_EQ(jpegs.size(), 1);
        EXPECT_EQ(QImage(jpegs.first()).size(), a4);
        QString unused;
        ASSERT_TRUE(converter.tiffScale({tif}, unused, 2));
        EXPECT_EQ(converter.getTiffSinglePic(tif, 0, false).size(), a4 * 2);
    }
}

// Strips that no JPEG file may be are refused before anything is decoded:
// the file, when its strips' scans cost more than one JPEG may in all (the
// 364-byte arithmetic-coded progressive JPEG of 17320 x 17320, whose
// refining scans each count their whole band); the page, when a strip's
// decoder would hold its coefficients beyond the bound (the 1.7 MB Huffman
// form, 1.8 GB of them), when a strip is cut off, is no JPEG or breaks the
// rules of every JPEG (more than 100 scans).
TEST(TiffJpeg, StripsBeyondTheBoundsAreRefusedFromTheirMarkers)
{
    const QSize hostile(17320, 17320);
    const QSize small(64, 64);
    QByteArray cut = largepictures::progressiveJpeg(small, true);
    cut.chop(40);
    const struct
    {
        const char *name;
        QByteArray strip;
        QSize size;
        const char *fileRefusal; // the file is refused; otherwise its page
        const char *pageRefusal;
    } cases[] = {
        {"arithmetic-coded progressive", fixtures::readFile(kArithmeticJpeg), hostile,
         "the scans of its JPEG strips cost more than 570299068 coefficient visits beyond one a block", nullptr},
        {"Huffman progressive", jpegbomb::flatPicture(hostile, 3, jpegbomb::Scans::Progressive), hostile, nullptr,
         "page 1 is too large to read: its JPEG decoder would hold "},
        {"cut off", cut, small, nullptr, "page 1 is refused: its JPEG data in strip or tile 1: damaged or incomplete"},
        {"no JPEG", QByteArray(300, char(0x55)), small, nullptr,
         "page 1 is refused: its JPEG data in strip or tile 1: no JPEG stream"},
        {"101 scans", jpegbomb::manyScans(64, 100), small, nullptr,
         "page 1 is refused: its JPEG data in strip or tile 1: more than 100 scans"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("strip.tif"));
        const int components = QByteArray(c.name) == "101 scans" ? 1 : 3;
        ASSERT_TRUE(largepictures::writeJpegStripTiff(path, c.strip, c.size, components));
        for (const PageNeed need : {PageNeed::Reduced, PageNeed::Whole}) {
            picconv::TiffPageReader reader(path);
            reader.setPageNeed(need);
            if (c.fileRefusal) {
                EXPECT_FALSE(reader.open());
                EXPECT_EQ(reader.error(), QString::fromLatin1(c.fileRefusal));
                continue;
            }
            ASSERT_TRUE(reader.open()) << reader.error().toStdString();
            EXPECT_TRUE(reader.readPage(0, 64).isNull());
            EXPECT_TRUE(reader.error().startsWith(QLatin1String(c.pageRefusal))) << reader.error().toStdString();
            EXPECT_FALSE(reader.outOfMemory());
        }
    }
}

// The child of the bound cases: reads page 1 of the file in the first
// argument, taken as the second says ("reduced" or "whole"), reduced by the
// factor in the third; reports its memory before (the program itself), the
// page's size and why it was refused.
TEST(TiffJpegChild, Read)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by the TiffJpeg cases in a child process";
    const QStringList args = childpeak::args();
    ASSERT_EQ(args.size(), 3);
    picconv::PictureReader reader(args.at(0));
    reader.setPageNeed(args.at(1) == QLatin1String("reduced") ? PageNeed::Reduced : PageNeed::Whole);
    ASSERT_TRUE(reader.open());
    childpeak::report(QStringLiteral("before %1").arg(childpeak::peakMiB()));
    const QImage page = reader.readImage(0, args.at(2).toInt());
    childpeak::report(QStringLiteral("read %1 x %2").arg(page.width()).arg(page.height()));
    childpeak::report(QStringLiteral("refusal %1").arg(reader.refusal()));
    childpeak::reportPeak();
}

// What a strip's decoder keeps with the page is held to the bound of the
// path at its edge, with colour pages of A3 width at 600 dpi in one
// progressive strip (4:4:4, two bytes a coefficient): needed whole, 7016 x
// 10624 (640 MiB less 0.2) is read and 16 rows more refused; taken reduced
// by 2, 7016 x 9904 (448 MiB less 0.7) is read so, 32 rows more are read
// reduced by 3 (the reader reduces further where it must), and a page
// whose coefficients alone pass 448 MiB is refused. A page that is read
// costs what it holds, read from outside: the whole one under 1.2 GB, the
// reduced ones under 600 MB.
TEST(TiffJpeg, WhatAStripsDecoderHoldsIsBoundedAtTheEdge)
{
    const struct
    {
        QSize size;
        const char *need;
        int factor;
        int readFactor; // 0: refused
        double maxMiB;
    } cases[] = {
        {{7016, 10624}, "whole", 1, 1, 1200},
        {{7016, 10640}, "whole", 1, 0, 0},
        {{7016, 9904}, "reduced", 2, 2, 600e6 / (1 << 20)},
        {{7016, 9936}, "reduced", 2, 3, 600e6 / (1 << 20)},
        {{7016, 11264}, "reduced", 2, 0, 0},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 %3").arg(c.size.width()).arg(c.size.height()).arg(c.need).toStdString());
        const QString path = dir.filePath(QStringLiteral("edge.tif"));
        ASSERT_TRUE(largepictures::writeJpegStripTiff(
            path, jpegbomb::flatPicture(c.size, 3, jpegbomb::Scans::Progressive), c.size, 3));
        const childpeak::Run run = childpeak::run(QStringLiteral("TiffJpegChild.Read"),
                                                  {path, QString::fromLatin1(c.need), QString::number(c.factor)},
                                                  300000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_EQ(run.lines.size(), 3);
        const QSize page(c.size.width() / qMax(1, c.readFactor), c.size.height() / qMax(1, c.readFactor));
        if (c.readFactor > 0) {
            EXPECT_EQ(run.lines.at(1), QStringLiteral("read %1 x %2").arg(page.width()).arg(page.height()));
            EXPECT_EQ(run.lines.at(2), QStringLiteral("refusal "));
            std::printf("read: peak %.0f MiB\n", run.peakMiB);
#ifndef __SANITIZE_ADDRESS__
            EXPECT_LT(run.peakMiB, c.maxMiB);
#endif
        } else {
            EXPECT_EQ(run.lines.at(1), QStringLiteral("read 0 x 0"));
            EXPECT_TRUE(run.lines.at(2).startsWith(QLatin1String("refusal page 1 is too large to read")))
                << run.lines.at(2).toStdString();
        }
    }
}

// The work of the scans of every strip of a file, beyond one visit a block,
// is held to what one JPEG may cost: sixteen A4 pages at 300 dpi,
// progressive as libjpeg writes them (ten scans, 4:4:4), are read; a
// seventeenth page refuses the file from its headers.
TEST(TiffJpeg, ScansOfEveryStripCountOverTheFile)
{
    const QSize a4(2480, 3508);
    const QByteArray page = largepictures::progressiveJpeg(a4, true);
    QTemporaryDir dir;
    for (const int pages : {16, 17}) {
        SCOPED_TRACE(pages);
        const QString path = dir.filePath(QStringLiteral("pages%1.tif").arg(pages));
        ASSERT_TRUE(largepictures::writeJpegStripTiff(path, page, a4, 3, pages));
        picconv::TiffPageReader reader(path);
        if (pages == 16) {
            ASSERT_TRUE(reader.open()) << reader.error().toStdString();
            EXPECT_EQ(reader.pages().size(), 16);
            EXPECT_EQ(reader.readPage(15, 8).size(), QSize(310, 438));
        } else {
            EXPECT_FALSE(reader.open());
            EXPECT_TRUE(reader.error().contains(QLatin1String("coefficient visits"))) << reader.error().toStdString();
        }
    }
}

// The child of the memory case: opens the file in the first argument, then
// holds its address space to what it takes now and 48 MiB, and reads page 1
// reduced by 8; reports whether memory was named, and why it failed.
TEST(TiffJpegChild, ReadWithinAnAddressSpace)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by TiffJpeg.MemoryThatRunsOutInAStripIsNamed in a child process";
    picconv::PictureReader reader(childpeak::args().value(0));
    ASSERT_TRUE(reader.open());
    ASSERT_TRUE(childpeak::limitAddressSpace(qint64(48) << 20));
    const QImage page = reader.readImage(0, 8);
    childpeak::report(QStringLiteral("read %1, memory %2").arg(!page.isNull()).arg(reader.memoryFailure()));
    childpeak::report(reader.refusal());
}

// A strip within the bounds whose coefficients (96 MB) the address space
// cannot hold: libjpeg's allocation fails inside libtiff's codec, and the
// failure names memory, as for a JPEG file.
TEST(TiffJpeg, MemoryThatRunsOutInAStripIsNamed)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
    const QSize size(4000, 4000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progressive.tif"));
    ASSERT_TRUE(largepictures::writeJpegStripTiff(path, jpegbomb::flatPicture(size, 3, jpegbomb::Scans::Progressive),
                                                  size, 3));
    const childpeak::Run run = childpeak::run(QStringLiteral("TiffJpegChild.ReadWithinAnAddressSpace"), {path}, 120000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, QStringList({"read 0, memory 1", "page 1 does not decode: out of memory"}));
}
