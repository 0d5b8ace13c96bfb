// The one picture reader: the kind comes from the content whatever the
// name, the sizes from the headers, and a header beyond the page cap is
// refused before anything is decoded.
#include "convertFixtures.h"
#include "../support/pictureBytes.h"
#include "jpegBomb.h"
#include "picConvert/pageLimits.h"
#include "picConvert/pictureReader.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <zlib.h>

using namespace fixtures;
using picconv::PictureKind;
using picconv::PictureReader;

namespace {

QByteArray littleEndian32(qint32 value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((quint32(value) >> (8 * i)) & 0xff));
    return out;
}

// A BMP file header and info header only, claiming width x height.
QByteArray bmpClaim(qint32 width, qint32 height)
{
    return QByteArray("BM") + littleEndian32(54) + littleEndian32(0) + littleEndian32(54) + littleEndian32(40)
           + littleEndian32(width) + littleEndian32(height) + QByteArray("\x01\x00\x18\x00", 4) + QByteArray(24, '\0');
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
    return out;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian32(quint32(data.size())) + typed
           + bigEndian32(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

// A PNG's chunks up to its picture data, claiming width x height of 8-bit
// grey: all that is read before anything is decoded.
QByteArray pngClaim(quint32 width, quint32 height)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8)
           + pngChunk("IHDR", bigEndian32(width) + bigEndian32(height) + QByteArray("\x08\x00\x00\x00\x00", 5))
           + pngChunk("IDAT", QByteArray()) + pngChunk("IEND", QByteArray());
}
} // namespace

class PictureReaderTest : public ::testing::Test
{
protected:
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    QTemporaryDir dir;
};

// Every kind is read as what it holds, under any name; each page decodes at
// its stated size, in its colour, as a picture and as a matrix.
TEST_F(PictureReaderTest, KindAndSizeComeFromTheContent)
{
    QImage colour(30, 20, QImage::Format_RGB32);
    colour.fill(QColor(200, 40, 60));
    const QString tiff = writeTiff(dir.filePath(QStringLiteral("two.tif")), {QSize(30, 20), QSize(10, 8)},
                                   {QColor(200, 40, 60), Qt::blue});
    const struct
    {
        const char *name;
        QByteArray bytes;
        PictureKind kind;
        int pages;
    } cases[] = {
        {"png.jpg", encodedPicture(colour, "png"), PictureKind::Png, 1},
        {"jpeg.png", encodedPicture(colour, "jpg"), PictureKind::Jpeg, 1},
        {"bmp.tif", encodedPicture(colour, "bmp"), PictureKind::Bmp, 1},
        {"ppm.bmp", encodedPicture(colour, "ppm"), PictureKind::Pnm, 1},
        {"tiff.jpg", readFile(tiff), PictureKind::Tiff, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        PictureReader reader(file(QString::fromLatin1(c.name), c.bytes));
        ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
        EXPECT_EQ(reader.kind(), c.kind);
        EXPECT_EQ(reader.pageCount(), c.pages);
        EXPECT_EQ(reader.pageSize(0), QSize(30, 20));
        const QImage page = reader.readImage(0);
        ASSERT_EQ(page.size(), QSize(30, 20));
        EXPECT_TRUE(near(page.pixelColor(15, 10), QColor(200, 40, 60)));
        const cv::Mat matrix = reader.readMatrix(0, 2, PictureReader::Matrix::Colour);
        EXPECT_EQ(matrix.cols, 15);
        EXPECT_EQ(matrix.rows, 10);
        EXPECT_EQ(matrix.channels(), 3);
        if (c.pages > 1) {
            EXPECT_EQ(reader.readImage(1).size(), QSize(10, 8));
        }
    }
}

// Files that are no picture, or whose header is cut off, are refused and
// say why.
TEST_F(PictureReaderTest, WhatIsNoPictureIsRefused)
{
    QImage colour(30, 20, QImage::Format_RGB32);
    colour.fill(Qt::white);
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"text.jpg", "this is not a picture", "no picture of a kind the program reads"},
        {"empty.png", QByteArray(), "no picture of a kind the program reads"},
        {"cut.png", encodedPicture(colour, "png").left(20), "PNG header is damaged or cut off"},
        {"odd-header.bmp", QByteArray("BM") + QByteArray(12, '\0') + littleEndian32(52) + QByteArray(40, '\0'),
         "BMP header is damaged or cut off"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PictureReader reader(file(QString::fromLatin1(c.name), c.bytes));
        EXPECT_FALSE(reader.open());
        EXPECT_TRUE(reader.refusal().contains(QLatin1String(c.why))) << reader.refusal().toStdString();
        EXPECT_EQ(reader.pageCount(), 0);
        EXPECT_TRUE(reader.readImage(0).isNull());
        EXPECT_TRUE(picconv::readPicture(dir.filePath(QString::fromLatin1(c.name))).isNull());
    }
    PictureReader missing(dir.filePath(QStringLiteral("missing.jpg")));
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(missing.refusal().isEmpty());
}

// A few bytes claiming a page beyond the cap are refused from the header,
// whatever the kind; a page within the cap is refused once it is to be
// enlarged beyond it.
TEST_F(PictureReaderTest, HeadersBeyondThePageCapAreRefused)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"png", pngClaim(32000, 32000)},
        {"bmp", bmpClaim(20000, 20000)},
        {"bmp, rows from the top", bmpClaim(20000, -20000)},
        {"bmp, a side beyond 65535", bmpClaim(70000, 10)},
        {"pnm", QByteArray("P5\n# claimed\n40000 40000\n255\n")},
        {"webp", QByteArray("RIFF\x16\0\0\0WEBPVP8X\x0a\0\0\0\0\0\0\0\x2f\x75\0\x2f\x75\0", 30)},
        {"jpeg", jpegbomb::claimingSize(QSize(32000, 32000))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PictureReader reader(file(QStringLiteral("claim"), c.bytes));
        EXPECT_FALSE(reader.open());
        EXPECT_TRUE(reader.refusal().contains(QStringLiteral("beyond the page cap"))) << reader.refusal().toStdString();
    }
    PictureReader within(file(QStringLiteral("within.png"), pngClaim(15000, 15000)));
    EXPECT_TRUE(within.open());
    EXPECT_EQ(within.pageSize(0), QSize(15000, 15000));
    EXPECT_FALSE(within.open(2));
    EXPECT_TRUE(within.refusal().contains(QStringLiteral("enlarged 2 times"))) << within.refusal().toStdString();
}

TEST(PictureReduction, SmallestWholeFactorWithinThePixels)
{
    const struct
    {
        QSize size;
        qint64 pixels;
        int factor;
    } cases[] = {
        {QSize(4960, 7016), 40000000, 1},    // A4 at 600 dpi
        {QSize(17000, 17000), 40000000, 3},  // 5666 x 5666
        {QSize(17000, 17000), 72000000, 3},  // 8500 x 8500 is 72.25 Mpixel
        {QSize(7016, 9921), 72000000, 1},    // A3 at 600 dpi
        {QSize(65535, 4577), 72000000, 3},
        {QSize(100, 100), 1, 100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(picconv::reductionToFit(c.size, c.pixels), c.factor) << c.size.width() << "x" << c.size.height();
}
