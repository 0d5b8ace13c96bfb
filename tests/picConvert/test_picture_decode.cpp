// Pages decoded by the picture reader's own decoders (libpng a row at a
// time, libwebp at a reduced size) read as Qt's readers show them, in every
// form a caller asks for; a decoder that reads another size than the header
// check saw is refused; an allocation that fails becomes a failed read that
// says so.
#include "childPeak.h"
#include "../support/pictureBytes.h"
#include "convertFixtures.h"
#include "jpegBomb.h"
#include "largePictures.h"
#include "mainwindow/pageReduction.h"
#include "mainwindow/scanPages.h"
#include "ocr/ocrGenerator.h"
#include "ofd/ofdGenerator.h"
#include "picConvert/pageLimits.h"
#include "picConvert/pictureReader.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <vector>

using picconv::PictureReader;

namespace {
struct PngCase
{
    const char *name;
    int colour; // PNG_COLOR_TYPE_*
    int depth;
    bool interlaced;
    bool transparency; // a tRNS chunk
    QImage::Format decoded;
};

// A sample of the test picture: every sample differs from its neighbours.
int sampleAt(int x, int y, int channel, int depth)
{
    const int levels = 1 << depth;
    return depth >= 8 ? (x * 2731 + y * 977 + channel * 4099) % levels : (x + 2 * y + channel) % levels;
}

// A 23 x 17 PNG written by libpng in the case's layout.
bool writePng(const QString &path, const PngCase &c)
{
    const int width = 23;
    const int height = 17;
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, c.depth, c.colour,
                 c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int entries = c.colour == PNG_COLOR_TYPE_PALETTE ? 1 << std::min(c.depth, 4) : 0;
    std::vector<png_color> palette;
    for (int i = 0; i < entries; ++i)
        palette.push_back({png_byte(i * 16), png_byte(255 - i * 8), png_byte(i * 5 + 40)});
    if (entries > 0)
        png_set_PLTE(png, info, palette.data(), entries);
    png_byte alphas[] = {0, 128, 255, 40};
    png_color_16 clear{};
    clear.gray = png_uint_16(sampleAt(1, 0, 0, c.depth));
    clear.red = png_uint_16(sampleAt(1, 0, 0, c.depth));
    clear.green = png_uint_16(sampleAt(1, 0, 1, c.depth));
    clear.blue = png_uint_16(sampleAt(1, 0, 2, c.depth));
    if (c.transparency)
        png_set_tRNS(png, info, alphas, entries > 0 ? 4 : 0, &clear);
    const int channels = png_get_channels(png, info);
    std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(png_get_rowbytes(png, info) + 8, 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int ch = 0; ch < channels; ++ch) {
                const int v = entries > 0 ? (x + y) % entries : sampleAt(x, y, ch, c.depth);
                const int at = (x * channels + ch) * c.depth;
                if (c.depth == 16) {
                    rows[y][at / 8] = png_byte(v >> 8);
                    rows[y][at / 8 + 1] = png_byte(v & 0xff);
                } else if (c.depth == 8) {
                    rows[y][at / 8] = png_byte(v);
                } else {
                    rows[y][at / 8] |= png_byte(v << (8 - c.depth - at % 8));
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto &row : rows)
        pointers.push_back(row.data());
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

// Within one step a sample; fully transparent pixels are alike whatever
// their colour.
bool close(QRgb a, QRgb b)
{
    if (qAlpha(a) == 0 && qAlpha(b) == 0)
        return true;
    const auto off = [](int x, int y) { return std::abs(x - y) > 1; };
    return !(off(qRed(a), qRed(b)) || off(qGreen(a), qGreen(b)) || off(qBlue(a), qBlue(b))
             || off(qAlpha(a), qAlpha(b)));
}

} // namespace

// Every PNG layout decodes as Qt's own reader shows it: 16-bit samples
// taken to 8 bits, palette, grey and packed rows expanded, interlaced pages
// too; at full size, reduced, and as each matrix layout.
TEST(PictureDecode, PngLayoutsReadAsQtShowsThem)
{
    const PngCase cases[] = {
        {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, false, QImage::Format_Mono},
        {"grey 2 bits", PNG_COLOR_TYPE_GRAY, 2, false, false, QImage::Format_Grayscale8},
        {"grey 8 bits", PNG_COLOR_TYPE_GRAY, 8, false, false, QImage::Format_Grayscale8},
        {"grey 16 bits", PNG_COLOR_TYPE_GRAY, 16, false, false, QImage::Format_Grayscale8},
        {"grey 8 bits, a clear grey", PNG_COLOR_TYPE_GRAY, 8, false, true, QImage::Format_RGBA8888},
        {"grey and alpha 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false, QImage::Format_RGBA8888},
        {"rgb 8 bits", PNG_COLOR_TYPE_RGB, 8, false, false, QImage::Format_RGB888},
        {"rgb 16 bits, interlaced", PNG_COLOR_TYPE_RGB, 16, true, false, QImage::Format_RGB888},
        {"rgb 8 bits, a clear colour", PNG_COLOR_TYPE_RGB, 8, false, true, QImage::Format_RGBA8888},
        {"rgba 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, QImage::Format_RGBA8888},
        {"rgba 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, QImage::Format_RGBA8888},
        {"rgba 16 bits, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false, QImage::Format_RGBA8888},
        {"palette 4 bits", PNG_COLOR_TYPE_PALETTE, 4, false, false, QImage::Format_RGB888},
        {"palette 8 bits, transparent entries", PNG_COLOR_TYPE_PALETTE, 8, false, true, QImage::Format_RGBA8888},
        {"palette 2 bits, interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, false, QImage::Format_RGB888},
    };
    QTemporaryDir dir;
    for (const PngCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("case.jpg"));
        ASSERT_TRUE(writePng(path, c));
        QImageReader qt(path);
        qt.setDecideFormatFromContent(true);
        const QImage expected = qt.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(expected.isNull());

        PictureReader reader(path);
        ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
        EXPECT_EQ(reader.pageForm().alpha, c.decoded == QImage::Format_RGBA8888);
        EXPECT_EQ(reader.pageForm().bilevel, c.decoded == QImage::Format_Mono);
        const QImage page = reader.readImage(0);
        ASSERT_EQ(page.format(), c.decoded);
        const QImage shown = page.convertToFormat(QImage::Format_ARGB32);
        const QImage onWhite = reader.readImage(0, 1, PictureReader::Alpha::OnWhite);
        EXPECT_FALSE(onWhite.hasAlphaChannel());
        const cv::Mat colour = reader.readMatrix(0, 1, PictureReader::Matrix::Colour);
        const cv::Mat any = reader.readMatrix(0, 1, PictureReader::Matrix::AnyColour);
        const cv::Mat unchanged = reader.readMatrix(0, 1, PictureReader::Matrix::Unchanged);
        ASSERT_EQ(colour.type(), CV_8UC3);
        const bool grey = c.decoded == QImage::Format_Mono || c.decoded == QImage::Format_Grayscale8;
        EXPECT_EQ(any.type(), grey ? CV_8UC1 : CV_8UC3);
        EXPECT_EQ(unchanged.type(), grey ? CV_8UC1 : c.decoded == QImage::Format_RGBA8888 ? CV_8UC4 : CV_8UC3);
        int mismatches = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb want = expected.pixel(x, y);
                const cv::Vec3b bgr = colour.at<cv::Vec3b>(y, x);
                const QRgb white = qRgb((qRed(want) * qAlpha(want) + 255 * (255 - qAlpha(want))) / 255,
                                        (qGreen(want) * qAlpha(want) + 255 * (255 - qAlpha(want))) / 255,
                                        (qBlue(want) * qAlpha(want) + 255 * (255 - qAlpha(want))) / 255);
                // The matrix keeps a clear pixel's colour, where Qt drops it.
                const bool same = close(shown.pixel(x, y), want)
                                  && (qAlpha(want) == 0
                                      || close(qRgb(bgr[2], bgr[1], bgr[0]), qRgb(qRed(want), qGreen(want), qBlue(want))))
                                  && close(onWhite.pixel(x, y), white);
                mismatches += same ? 0 : 1;
            }
        }
        EXPECT_EQ(mismatches, 0);
        const QImage reduced = reader.readImage(0, 2);
        EXPECT_EQ(reduced.size(), QSize(11, 8));
        EXPECT_EQ(reader.readMatrix(0, 3, PictureReader::Matrix::Colour).size(), cv::Size(7, 5));
    }
}

// The child: the picture opened and its first page read, reduced by the
// factor given; it reports the page's size and the colour of its middle.
TEST(PictureDecodeChild, ReadsReduced)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by the PictureDecode cases that read a page in a child process";
    const QStringList args = childpeak::args();
    ASSERT_EQ(args.size(), 2);
    PictureReader reader(args.at(0));
    ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
    const QImage page = reader.readImage(0, args.at(1).toInt());
    ASSERT_FALSE(page.isNull()) << reader.refusal().toStdString();
    childpeak::report(QStringLiteral("%1 x %2 %3")
                          .arg(page.width())
                          .arg(page.height())
                          .arg(page.pixelColor(page.width() / 2, page.height() / 2).name()));
    childpeak::reportPeak();
}

// A PNG's text is neither inflated nor kept: the page reads as it would
// without it, whatever the text chunks ask. Two zTXt (and iTXt) chunks of
// 520 KB that inflate to 512 MiB of text each cost the read nothing, read
// from outside.
TEST(PictureDecode, PngTextIsSkipped)
{
    QTemporaryDir dir;
    for (bool international : {false, true}) {
        SCOPED_TRACE(international);
        const QString path = dir.filePath(QStringLiteral("text.png"));
        ASSERT_TRUE(largepictures::writeTextChunkPng(path, 2, international, qint64(512) << 20));
        const childpeak::Run run = childpeak::run(QStringLiteral("PictureDecodeChild.ReadsReduced"), {path, "1"}, 120000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.lines, QStringList{QStringLiteral("64 x 64 #c8c8c8")});
        std::printf("text of 1 GiB: peak %.0f MiB\n", run.peakMiB);
#ifndef __SANITIZE_ADDRESS__
        EXPECT_GT(run.peakMiB, 0);
        EXPECT_LT(run.peakMiB, 200);
#endif
    }
}

// A lossless WebP is held whole by libwebp, but read reduced only the
// reduced page is made: the page list's read of a 6100 x 6100 page reduced
// by 4 holds less than a read at full size by most of the page (106 MiB of
// RGB), read from outside, and gives the reduced page's size and pixels.
TEST(PictureDecode, AWebpReadReducedHoldsTheReducedPage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.webp"));
    ASSERT_TRUE(largepictures::writeTinyLosslessWebp(path, QSize(6100, 6100)));
    const childpeak::Run whole = childpeak::run(QStringLiteral("PictureDecodeChild.ReadsReduced"), {path, "1"}, 120000);
    const childpeak::Run reduced = childpeak::run(QStringLiteral("PictureDecodeChild.ReadsReduced"), {path, "4"}, 120000);
    ASSERT_TRUE(whole.finished);
    ASSERT_TRUE(reduced.finished);
    EXPECT_EQ(whole.lines, QStringList{QStringLiteral("6100 x 6100 #000000")});
    EXPECT_EQ(reduced.lines, QStringList{QStringLiteral("1525 x 1525 #000000")});
    std::printf("webp 6100 x 6100: whole %.0f MiB, reduced by 4 %.0f MiB\n", whole.peakMiB, reduced.peakMiB);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_GT(reduced.peakMiB, 0);
    EXPECT_LT(reduced.peakMiB, whole.peakMiB - 80);
#endif
}

// libwebp is handed the whole file: a lossy picture after hundreds of
// megabytes of metadata is held to the whole-decode bound with the page it
// gives, and the same picture with a little metadata reads.
TEST(PictureDecode, AWebpsFileIsCountedWithItsPage)
{
    QTemporaryDir dir;
    const struct
    {
        qint64 metadataBytes;
        bool reads;
    } cases[] = {{qint64(1) << 20, true}, {qint64(240) << 20, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.metadataBytes);
        const QString path = dir.filePath(QStringLiteral("page.webp"));
        ASSERT_TRUE(largepictures::writeLossyWebpWithMetadata(path, QSize(3000, 3000), c.metadataBytes));
        PictureReader reader(path);
        ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
        EXPECT_EQ(reader.pageSize(0), QSize(3000, 3000));
        const QImage page = reader.readImage(0, 1);
        EXPECT_EQ(!page.isNull(), c.reads) << reader.refusal().toStdString();
        if (!c.reads) {
            EXPECT_TRUE(reader.refusal().contains(QLatin1String("its decoder would hold")))
                << reader.refusal().toStdString();
        }
        // Reduced, the page it gives is small enough to go with the file.
        EXPECT_EQ(reader.readImage(0, 8).size(), QSize(375, 375)) << reader.refusal().toStdString();
    }
}

// A page that only decodes whole (Qt's picture of a BMP or PNM file, an
// interlaced PNG) holds the decoder's picture and the page at once: just
// within the whole-decode bound it opens; a little larger, still far within
// the page cap, it is refused from its header (the files hold nothing
// else).
TEST(PictureDecode, WholeDecodesAreHeldToTheirBoundFromTheHeader)
{
    const struct
    {
        const char *name;
        std::function<bool(const QString &, QSize)> write;
        // The largest square whose decoder's picture and page (7 bytes a
        // pixel: 4 + 3; 8: 4 + 4) stay within 256 MiB, 268,435,456 bytes.
        int side;
    } cases[] = {
        {"32-bit bmp", [](const QString &p, QSize s) { return largepictures::writeBmp32(p, s, true); }, 6192},
        {"16-bit ppm", [](const QString &p, QSize s) { return largepictures::writePpm16(p, s, true); }, 6192},
        {"interlaced png", [](const QString &p, QSize s) { return largepictures::writeInterlacedRgbaPng(p, s); }, 5792},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int side = c.side;
        for (const int offset : {-16, 64}) {
            const QSize size(side + offset, side + offset);
            ASSERT_TRUE(picconv::fitsPixelCap(size));
            const QString path = dir.filePath(QStringLiteral("page.jpg"));
            ASSERT_TRUE(c.write(path, size));
            PictureReader reader(path);
            EXPECT_EQ(reader.open(), offset < 0) << offset << " " << reader.refusal().toStdString();
            if (offset > 0) {
                EXPECT_TRUE(reader.refusal().contains(QLatin1String("its decoder would hold")))
                    << reader.refusal().toStdString();
            }
        }
    }
}

// What one file may cost to decode is counted in its samples' bytes on
// every path that reads a page of it, not only in kiv-convert's own budget:
// 700 pages of 16-bit RGBA of 17.6 Mpixel are within the pixels one file may
// decode (12.3 of 17.4 Gpixel) but not its bytes (99 of 69.6 GB), and are
// refused from their headers by the page list, the viewer and OCR; 400 such
// pages (56 GB) are not.
TEST(PictureDecode, AFilesBudgetCountsSampleBytesOnEveryPath)
{
    QTemporaryDir dir;
    const QSize page(4200, 4200);
    const QString refused = dir.filePath(QStringLiteral("many.tif"));
    const QString within = dir.filePath(QStringLiteral("fewer.tif"));
    ASSERT_TRUE(largepictures::writeSharedStripDeepTiff(refused, page, 700));
    ASSERT_TRUE(largepictures::writeSharedStripDeepTiff(within, page, 400));
    ASSERT_LE(qint64(700) * page.width() * page.height(), picconv::kMaxOperationPixels);

    for (const QString &file : {refused, within}) {
        const bool accepted = file == within;
        SCOPED_TRACE(QFileInfo(file).fileName().toStdString());
        kivpages::ScanPages listed({file}, true);
        EXPECT_EQ(listed.open(), accepted);
        PictureReader reader(file);
        EXPECT_EQ(reader.open(), accepted);
        if (!accepted) {
            EXPECT_TRUE(reader.refusal().contains(QLatin1String("cost more than"))) << reader.refusal().toStdString();
        }
        EXPECT_EQ(kivpages::readShownPage(file, 0).isNull(), !accepted);
    }
    ocrGenerator generator;
    const QString base = dir.filePath(QStringLiteral("ocr_many"));
    EXPECT_EQ(generator.startOCR(refused.toUtf8().constData(), base.toUtf8().constData()),
              ocrGenerator::OcrPictureUnreadable);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".pdf")));
}

// The decoder must read the size the header check saw: a file that changed
// after it was opened (a page delivered again, a file saved over) is
// refused, not decoded at a size nobody checked.
TEST(PictureDecode, ADecoderReadingAnotherSizeIsRefused)
{
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(Qt::red);
    QImage large(300, 200, QImage::Format_RGB32);
    large.fill(Qt::blue);
    QTemporaryDir dir;
    const QString webpSmall = dir.filePath(QStringLiteral("small.webp"));
    const QString webpLarge = dir.filePath(QStringLiteral("large.webp"));
    ASSERT_TRUE(largepictures::writeTinyLosslessWebp(webpSmall, QSize(30, 20)));
    ASSERT_TRUE(largepictures::writeTinyLosslessWebp(webpLarge, QSize(300, 200)));
    const struct
    {
        const char *kind;
        QByteArray first;
        QByteArray then;
    } cases[] = {
        {"png", encodedPicture(small, "png"), encodedPicture(large, "png")},
        {"jpeg", encodedPicture(small, "jpg"), encodedPicture(large, "jpg")},
        {"bmp", encodedPicture(small, "bmp"), encodedPicture(large, "bmp")},
        {"pnm", encodedPicture(small, "ppm"), encodedPicture(large, "ppm")},
        {"webp", fixtures::readFile(webpSmall), fixtures::readFile(webpLarge)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString path = dir.filePath(QStringLiteral("page.jpg"));
        fixtures::writeFile(path, c.first);
        PictureReader reader(path);
        ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
        ASSERT_FALSE(reader.readImage(0).isNull());
        fixtures::writeFile(path, c.then);
        EXPECT_TRUE(reader.readImage(0).isNull());
        EXPECT_TRUE(reader.refusal().contains(QLatin1String("another size"))) << reader.refusal().toStdString();
        EXPECT_TRUE(reader.readMatrix(0, 1, PictureReader::Matrix::Colour).empty());
        EXPECT_TRUE(reader.refusal().contains(QLatin1String("another size"))) << reader.refusal().toStdString();
        EXPECT_FALSE(reader.memoryFailure());
    }
}

// The child: the address space held to what the process has plus 400 MB,
// then pages of 144 Mpixel read whole (432 MB and more each): every read
// fails, says "out of memory" and is told as a want of memory; a small page
// still reads after.
TEST(PictureDecodeChild, ReadsWithoutMemory)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by PictureDecode.AFailedAllocationIsAFailedRead in a child process";
    const QStringList files = childpeak::args();
    ASSERT_TRUE(childpeak::limitAddressSpace(qint64(400) << 20));
    for (const QString &file : files.mid(0, files.size() - 1)) {
        PictureReader reader(file);
        if (!reader.open()) {
            childpeak::report(QStringLiteral("%1 not opened: %2").arg(QFileInfo(file).fileName(), reader.refusal()));
            continue;
        }
        const bool image = reader.readImage(0).isNull() && reader.memoryFailure()
                           && reader.refusal().contains(QLatin1String("out of memory"));
        const bool matrix = reader.readMatrix(0, 1, PictureReader::Matrix::Colour).empty() && reader.memoryFailure()
                            && reader.refusal().contains(QLatin1String("out of memory"));
        childpeak::report(QStringLiteral("%1 %2 %3").arg(QFileInfo(file).fileName()).arg(image).arg(matrix));
    }
    PictureReader small(files.last());
    childpeak::report(QStringLiteral("small %1").arg(small.open() && !small.readImage(0).isNull()
                                                     && !small.memoryFailure()));
}

TEST(PictureDecode, AFailedAllocationIsAFailedRead)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
    QTemporaryDir dir;
    const QSize page(12000, 12000);
    const QStringList files = {dir.filePath(QStringLiteral("deep.png")), dir.filePath(QStringLiteral("colour.jpg")),
                               dir.filePath(QStringLiteral("colour.tif")), dir.filePath(QStringLiteral("small.png"))};
    ASSERT_TRUE(largepictures::writeDeepRgbaPng(files[0], page));
    ASSERT_TRUE(largepictures::writeColourJpeg(files[1], page));
    ASSERT_TRUE(largepictures::writeColourTiff(files[2], page, 64));
    ASSERT_TRUE(largepictures::writeGreyPng(files[3], QSize(64, 64), 200));
    const childpeak::Run run = childpeak::run(QStringLiteral("PictureDecodeChild.ReadsWithoutMemory"), files, 600000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.lines, QStringList({QStringLiteral("deep.png 1 1"), QStringLiteral("colour.jpg 1 1"),
                                      QStringLiteral("colour.tif 1 1"), QStringLiteral("small 1")}));
}

// The child: OCR of a small JPEG page, then, with the address space held to
// what that run took at most and a little more, OCR of a large one, which
// the engine meets again but the page's reduced decode cannot.
TEST(PictureDecodeChild, RecognisesWithoutMemory)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by PictureDecode.OcrOfAJpegThatRunsOutOfMemoryNamesMemory in a child process";
    const QStringList files = childpeak::args();
    ocrGenerator generator;
    for (int i = 0; i < files.size(); ++i) {
        if (i > 0) {
            ASSERT_TRUE(childpeak::limitAddressSpace(qint64(16) << 20, "VmPeak"));
        }
        const QString base = QFileInfo(files.at(i)).absolutePath() + QStringLiteral("/ocr_%1").arg(i);
        const int result = generator.startOCR(files.at(i).toUtf8().constData(), base.toUtf8().constData());
        childpeak::report(QStringLiteral("%1 ocr %2").arg(QFileInfo(files.at(i)).fileName()).arg(result));
    }
}

// OCR of a JPEG page whose reduced decode runs out of memory inside the
// reader (not the engine) answers with the want of memory, not as a picture
// that cannot be read.
TEST(PictureDecode, OcrOfAJpegThatRunsOutOfMemoryNamesMemory)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
    QTemporaryDir dir;
    const QStringList files = {dir.filePath(QStringLiteral("small.jpg")), dir.filePath(QStringLiteral("large.jpg"))};
    ASSERT_TRUE(largepictures::writeColourJpeg(files[0], QSize(1200, 800)));
    // Recognised reduced by 2: 108 MB of RGB rows.
    ASSERT_TRUE(largepictures::writeColourJpeg(files[1], QSize(12000, 12000)));
    const childpeak::Run run = childpeak::run(QStringLiteral("PictureDecodeChild.RecognisesWithoutMemory"), files,
                                              600000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.lines, QStringList({QStringLiteral("small.jpg ocr %1").arg(ocrGenerator::OcrDone),
                                      QStringLiteral("large.jpg ocr %1").arg(ocrGenerator::OcrNoMemory)}));
}

// The child: every bit of memory the process may still take is taken in
// 4 KiB blocks, then runs of six blocks are given back here and there: room
// for what opening a file takes, none for the 64 KiB through which the
// JPEG's structure is walked. The file is opened by the picture reader and
// then recognised, starved alike; what each answered is reported once the
// memory is given back.
TEST(PictureDecodeChild, RecognisesWithTheHeaderReadStarved)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by PictureDecode.OcrOfAJpegWhoseHeaderReadRunsOutOfMemoryNamesMemory in a child process";
    const QString file = childpeak::args().at(0);
    const QByteArray input = file.toUtf8();
    const QByteArray output = (QFileInfo(file).absolutePath() + QStringLiteral("/ocr")).toUtf8();
    ocrGenerator generator;
    std::vector<void *> blocks;
    blocks.reserve(size_t(1) << 20);
    ASSERT_TRUE(childpeak::limitAddressSpace(qint64(32) << 20));
    while (blocks.size() < blocks.capacity()) {
        void *block = std::malloc(4096);
        if (!block)
            break;
        blocks.push_back(block);
    }
    for (size_t run = 0; run + 6 <= blocks.size(); run += 64) {
        for (size_t i = run; i < run + 6; ++i) {
            std::free(blocks[i]);
            blocks[i] = nullptr;
        }
    }
    bool opened = true;
    bool memory = false;
    {
        PictureReader reader(file);
        opened = reader.open();
        memory = reader.memoryFailure();
    }
    const int result = generator.startOCR(input.constData(), output.constData());
    for (void *block : blocks)
        std::free(block);
    childpeak::report(QStringLiteral("opened %1 memory %2").arg(opened).arg(memory));
    childpeak::report(QStringLiteral("ocr %1").arg(result));
}

// OCR of a JPEG whose headers cannot be read for want of memory answers
// with the want of memory, not as a picture that cannot be read.
TEST(PictureDecode, OcrOfAJpegWhoseHeaderReadRunsOutOfMemoryNamesMemory)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.jpg"));
    ASSERT_TRUE(largepictures::writeColourJpeg(page, QSize(600, 400)));
    const childpeak::Run run =
        childpeak::run(QStringLiteral("PictureDecodeChild.RecognisesWithTheHeaderReadStarved"), {page}, 120000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.lines, QStringList({QStringLiteral("opened 0 memory 1"),
                                      QStringLiteral("ocr %1").arg(ocrGenerator::OcrNoMemory)}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("ocr.pdf"))));
}

// The child: a picture read on one of the program's paths, as that path
// reads it: the whole page (rotation, preview, the ID-card join), the
// viewer's page, OCR, the OFD command's page size.
TEST(PictureDecodeChild, ReadsOnAPath)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by PictureDecode/HostilePictures.ReadOnTheirPathWithinMemory in a child process";
    const QStringList args = childpeak::args();
    ASSERT_GE(args.size(), 2);
    const QString &path = args.at(0);
    const QString &file = args.at(1);
    QString outcome;
    if (path == QLatin1String("whole")) {
        outcome = picconv::readPicture(file).isNull() ? QStringLiteral("refused") : QStringLiteral("read");
    } else if (path == QLatin1String("viewer")) {
        outcome = kivpages::readShownPage(file, 0).isNull() ? QStringLiteral("refused") : QStringLiteral("read");
    } else if (path == QLatin1String("ocr")) {
        ocrGenerator generator;
        const QString base = QFileInfo(file).absolutePath() + QStringLiteral("/ocr_out");
        outcome = QStringLiteral("ocr %1").arg(generator.startOCR(file.toUtf8().constData(), base.toUtf8().constData()));
    } else if (path == QLatin1String("ofd")) {
        float width = 0;
        float height = 0;
        outcome = ofdGenerator::pageSizeOfPicture(file, &width, &height) ? QStringLiteral("sized")
                                                                           : QStringLiteral("refused");
    }
    childpeak::report(outcome);
    childpeak::reportPeak();
}

namespace {
// Small files that cost a decoder gigabytes or minutes (999 text chunks of
// 8 MB each, a 16-bit RGBA page of 300 Mpixel in 2.4 MB; JPEGs of 17320 x
// 17320 whose coefficients libjpeg would keep whole, 1.8 to 2.4 GB: a
// 364-byte arithmetic-coded progressive one, a progressive CMYK one, one
// whose components come in separate scans; a 500 KB JPEG of 100,000 COM
// segments, which a decoder keeping them gathers for minutes), each written
// by the case that reads it.
bool writeHostilePicture(const QString &name, const QString &path)
{
    const QSize page(17320, 17320);
    if (name == QLatin1String("text.png"))
        return largepictures::writeTextChunkPng(path, 999, false);
    if (name == QLatin1String("itext.png"))
        return largepictures::writeTextChunkPng(path, 999, true);
    if (name == QLatin1String("deep.png"))
        return largepictures::writeDeepRgbaPng(path, page);
    if (name == QLatin1String("arith.jpg"))
        return QFile::copy(QStringLiteral(KIV_TEST_DATA "/flat_17320_arithmetic_progressive.jpg"), path);
    QByteArray bytes;
    if (name == QLatin1String("cmyk.jpg"))
        bytes = jpegbomb::flatPicture(page, 4, jpegbomb::Scans::Progressive);
    else if (name == QLatin1String("separate.jpg"))
        bytes = jpegbomb::flatPicture(page, 3, jpegbomb::Scans::Separate);
    else if (name == QLatin1String("segments.jpg"))
        bytes = jpegbomb::manySegments(100000);
    fixtures::writeFile(path, bytes);
    return !bytes.isEmpty() && QFileInfo(path).size() == bytes.size();
}

struct HostileOnAPath
{
    const char *file;
    const char *path;
    const char *outcome;
    double maxMiB;
};

std::vector<HostileOnAPath> hostileOnEveryPath()
{
    std::vector<HostileOnAPath> cases = {
        {"text.png", "whole", "read", 300},  {"text.png", "viewer", "read", 300},
        {"text.png", "ocr", "ocr 0", 300},   {"text.png", "ofd", "sized", 300},
        {"itext.png", "whole", "read", 300}, {"itext.png", "viewer", "read", 300},
        {"itext.png", "ocr", "ocr 0", 300},  {"itext.png", "ofd", "sized", 300},
        {"deep.png", "viewer", "read", 1200}, {"deep.png", "ocr", "ocr 0", 1200},
    };
    // Refused from their headers; OCR tells those too large to read.
    for (const char *jpeg : {"arith.jpg", "cmyk.jpg", "separate.jpg", "segments.jpg"}) {
        const bool tooLarge = std::strcmp(jpeg, "segments.jpg") != 0;
        cases.push_back({jpeg, "whole", "refused", 300});
        cases.push_back({jpeg, "viewer", "refused", 300});
        cases.push_back({jpeg, "ocr", tooLarge ? "ocr 8" : "ocr 5", 300});
        cases.push_back({jpeg, "ofd", "refused", 300});
    }
    return cases;
}
} // namespace

// The paths that read pictures outside the page list and the PDF join
// (tested with the window and with kiv-convert) read each of those files
// within their bound, or refuse it from its headers, the peak read from
// outside. How long each takes is kiv-hostilebench's to measure.
class HostilePictures : public ::testing::TestWithParam<HostileOnAPath>
{
};

TEST_P(HostilePictures, ReadOnTheirPathWithinMemory)
{
    const HostileOnAPath &c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(writeHostilePicture(QString::fromLatin1(c.file), file));
    // A hang guard only.
    const childpeak::Run run = childpeak::run(QStringLiteral("PictureDecodeChild.ReadsOnAPath"),
                                              {QString::fromLatin1(c.path), file}, 600000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, QStringList{QString::fromLatin1(c.outcome)});
    std::printf("%s %s: peak %.0f MiB\n", c.file, c.path, run.peakMiB);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_GT(run.peakMiB, 0);
    EXPECT_LT(run.peakMiB, c.maxMiB);
#endif
}

INSTANTIATE_TEST_SUITE_P(PictureDecode, HostilePictures, ::testing::ValuesIn(hostileOnEveryPath()),
                         [](const ::testing::TestParamInfo<HostileOnAPath> &info) {
                             std::string name = std::string(info.param.file) + "_" + info.param.path;
                             for (char &ch : name) {
                                 if (ch == '.')
                                     ch = '_';
                             }
                             return name;
                         });
