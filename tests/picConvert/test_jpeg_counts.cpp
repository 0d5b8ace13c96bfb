// What the JPEG reader tells from a file's markers before libjpeg sees it,
// and what it leaves to libjpeg: the coefficients a decoder keeps, the
// segment limit, the DCT scale a reduction decodes at, libjpeg's own
// refusals told apart from a want of memory, and metadata segments that
// cost the read nothing.
#include "childPeak.h"
#include "convertFixtures.h"
#include "libjpegBytes.h"
#include "ocr/ocrGenerator.h"
#include "picConvert/jpegDecoder.h"
#include "picConvert/jpegStructure.h"
#include "picConvert/pictureReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstdio>
#include <vector>

using picconv::JpegSampling;
using picconv::PictureReader;

namespace {
// A baseline JPEG of one grey value written by libjpeg: grey, or YCbCr with
// each component sampled as given (a component's {h, v}).
QByteArray flatJpeg(QSize size, const std::vector<JpegSampling> &sampling)
{
    const int n = sampling.size() == 1 ? 1 : 3;
    const std::vector<JSAMPLE> row(size_t(size.width()) * size_t(n), JSAMPLE(150));
    return libjpegBytes(size, n, n == 1 ? JCS_GRAYSCALE : JCS_RGB, [&row](int) { return row.data(); },
                        [&sampling](jpeg_compress_struct &info) {
                            for (size_t i = 0; i < sampling.size(); ++i) {
                                info.comp_info[i].h_samp_factor = sampling[i].h;
                                info.comp_info[i].v_samp_factor = sampling[i].v;
                            }
                        });
}

JpegSampling at(const picconv::JpegStructure &jpeg, int component)
{
    return jpeg.sampling[size_t(component)];
}

// The JPEG with `segments` inserted after its start-of-image marker.
QByteArray withSegments(const QByteArray &jpeg, const QByteArray &segments)
{
    return jpeg.left(2) + segments + jpeg.mid(2);
}

// One metadata segment: its marker, its length, its body.
QByteArray segment(int marker, const QByteArray &body)
{
    const int length = body.size() + 2;
    return QByteArray(1, char(0xFF)) + char(marker) + char(length >> 8) + char(length & 0xFF) + body;
}

// Metadata segments of the kinds pages carry, taken in turn: Exif-less
// APP1 (XMP), APP2 (ICC), APP13 (Photoshop), COM.
const int kMixedMarkers[] = {0xE1, 0xE2, 0xED, 0xFE};

QByteArray mixedSegments(int count, int bodyBytes)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        QByteArray body(bodyBytes, char('a' + i % 26));
        body.replace(0, 4, "kiv:");
        out += segment(kMixedMarkers[i % 4], body);
    }
    return out;
}
} // namespace

// libjpeg allocates each component's blocks across and down rounded up to
// a whole multiple of its sampling factors, and keeps them all when it
// keeps coefficients: 128 bytes a block. The figures are worked out by hand
// for odd sizes, where the rounding adds blocks: 17 x 9 in 4:2:0 has luma
// blocks 3 across (17 * 2 / 16 rounded up) made 4, and 2 down, 8 in all,
// with 2 x 1 of each chroma: 12 blocks, where unrounded counts give 10. A
// baseline scan holding every component visits each allocated block once.
TEST(JpegCounts, CoefficientBlocksAreRoundedToTheSamplingFactors)
{
    const struct
    {
        const char *name;
        QSize size;
        std::vector<JpegSampling> sampling;
        qint64 blocks;
    } cases[] = {
        {"grey", QSize(17, 9), {{1, 1}}, 3 * 2},
        {"grey sampled 2 x 2", QSize(17, 9), {{2, 2}}, 4 * 2},
        {"4:4:4", QSize(17, 9), {{1, 1}, {1, 1}, {1, 1}}, 3 * (3 * 2)},
        {"4:2:0", QSize(17, 9), {{2, 2}, {1, 1}, {1, 1}}, 4 * 2 + 2 * (2 * 1)},
        {"4:2:2", QSize(17, 9), {{2, 1}, {1, 1}, {1, 1}}, 4 * 2 + 2 * (2 * 2)},
        {"4:2:0, 16 x 16", QSize(16, 16), {{2, 2}, {1, 1}, {1, 1}}, 2 * 2 + 2 * (1 * 1)},
        {"luma 3 x 1, 25 x 9", QSize(25, 9), {{3, 1}, {1, 1}, {1, 1}}, 6 * 2 + 2 * (2 * 2)},
        {"4:2:0, 31 x 33", QSize(31, 33), {{2, 2}, {1, 1}, {1, 1}}, 4 * 6 + 2 * (2 * 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = flatJpeg(c.size, c.sampling);
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        const picconv::JpegStructure jpeg = picconv::inspectJpeg(buffer);
        ASSERT_TRUE(jpeg.complete);
        ASSERT_EQ(jpeg.components, int(c.sampling.size()));
        for (int i = 0; i < jpeg.components; ++i) {
            EXPECT_EQ(at(jpeg, i).h, c.sampling[size_t(i)].h);
            EXPECT_EQ(at(jpeg, i).v, c.sampling[size_t(i)].v);
        }
        EXPECT_EQ(jpeg.coefficientBytes(), c.blocks * 128);
        if (jpeg.components == 3) {
            EXPECT_EQ(jpeg.scanWork, c.blocks);
        }
    }

    // A 600-dpi A4 page in 4:2:0: luma 620 x 878 blocks (877 rounded up to
    // 878), chroma 310 x 439.
    picconv::JpegStructure a4;
    a4.width = 4960;
    a4.height = 7016;
    a4.components = 3;
    a4.sampling[0] = {2, 2};
    EXPECT_EQ(a4.coefficientBytes(), qint64(104517120));
}

// A reduction is decoded at the coarsest of libjpeg's scales (1/1, 1/2,
// 1/4, 1/8) that does not reduce beyond it; the rest is done on the rows.
TEST(JpegCounts, TheCoarsestScaleWithinTheReductionIsDecoded)
{
    const struct
    {
        int factor;
        int scale;
    } cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 8}, {9, 8}, {15, 8}, {16, 8}, {40, 8}};
    for (const auto &c : cases)
        EXPECT_EQ(picconv::JpegDecoder::scaleFor(c.factor), c.scale) << c.factor;
}

// A page may carry 4000 metadata segments of any kind, APPn and COM
// counted alike; one more and it is refused from its structure, before any
// decoding.
TEST(JpegCounts, FourThousandSegmentsOfMixedKindsAreReadOneMoreIsRefused)
{
    const QByteArray page = flatJpeg(QSize(64, 48), {{2, 2}, {1, 1}, {1, 1}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("segments.jpg"));
    for (const int count : {4000, 4001}) {
        SCOPED_TRACE(count);
        // Besides the JFIF segment libjpeg writes.
        fixtures::writeFile(path, withSegments(page, mixedSegments(count - 1, 12)));
        const picconv::JpegStructure jpeg = picconv::inspectJpeg(path);
        EXPECT_EQ(jpeg.tooManySegments, count > 4000);
        PictureReader reader(path);
        EXPECT_EQ(reader.open(), count == 4000) << reader.refusal().toStdString();
        if (count == 4000) {
            EXPECT_EQ(jpeg.segments, 4000);
            EXPECT_EQ(reader.readImage(0).size(), QSize(64, 48)) << reader.refusal().toStdString();
        } else {
            EXPECT_EQ(reader.refusal(), QStringLiteral("more than 4000 APPn and COM segments"));
            EXPECT_FALSE(reader.memoryFailure());
        }
    }
}

// Files whose structure passes and which libjpeg then refuses (samples of
// 12 bits, which this libjpeg does not decode; a side beyond its 65500
// pixels) fail with libjpeg's reason, on every path that reads them, and
// none of it is told as a want of memory; OCR calls such a page unreadable.
TEST(JpegCounts, LibjpegsRefusalsAreNoWantOfMemory)
{
    // libjpeg writes neither: a 64 x 48 page's frame header changed.
    const QByteArray written = flatJpeg(QSize(64, 48), {{1, 1}});
    const int frame = written.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    QByteArray twelveBits = written;
    twelveBits[frame + 4] = char(12);
    QByteArray wide = written;
    wide[frame + 7] = char(65520 >> 8);
    wide[frame + 8] = char(65520 & 0xFF);
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *reason; // libjpeg's words
    } cases[] = {
        {"12-bit samples", twelveBits, "Unsupported JPEG data precision 12"},
        {"65520 pixels wide", wide, "Maximum supported image dimension is 65500 pixels"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("refused.jpg"));
        fixtures::writeFile(path, c.bytes);
        ASSERT_TRUE(picconv::inspectJpeg(path).complete);
        PictureReader reader(path);
        ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
        for (const int factor : {1, 8}) {
            EXPECT_TRUE(reader.readImage(0, factor).isNull());
            EXPECT_FALSE(reader.memoryFailure());
            EXPECT_TRUE(reader.refusal().contains(QLatin1String(c.reason))) << reader.refusal().toStdString();
            EXPECT_FALSE(reader.refusal().contains(QLatin1String("memory"))) << reader.refusal().toStdString();
            EXPECT_TRUE(reader.readMatrix(0, factor, PictureReader::Matrix::Colour).empty());
            EXPECT_FALSE(reader.memoryFailure());
        }
    }
    fixtures::writeFile(dir.filePath(QStringLiteral("page.jpg")), twelveBits);
    ocrGenerator generator;
    const QString base = dir.filePath(QStringLiteral("ocr"));
    EXPECT_EQ(generator.startOCR(dir.filePath(QStringLiteral("page.jpg")).toUtf8().constData(),
                                 base.toUtf8().constData()),
              ocrGenerator::OcrPictureUnreadable);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".pdf")));
}

// The child: the picture read whole, its size reported, then its peak.
TEST(JpegCountsChild, Reads)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by the JpegCounts cases that read a page in a child process";
    PictureReader reader(childpeak::args().at(0));
    ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
    const QImage page = reader.readImage(0);
    childpeak::report(page.isNull() ? reader.refusal() : QStringLiteral("%1 x %2").arg(page.width()).arg(page.height()));
    childpeak::reportPeak();
}

// No metadata segment is kept by the decoder: a page after 2000 segments of
// 64 KiB (125 MiB of XMP, ICC, Photoshop and comment data, as many of each)
// is read holding what the same page without them holds, read from outside.
// Keeping any one kind would add 31 MiB.
TEST(JpegCounts, MetadataSegmentsCostTheReadNothing)
{
    const QByteArray page = flatJpeg(QSize(1200, 800), {{2, 2}, {1, 1}, {1, 1}});
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    const QString laden = dir.filePath(QStringLiteral("laden.jpg"));
    fixtures::writeFile(plain, page);
    {
        QFile file(laden);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(page.left(2));
        for (int i = 0; i < 2000; i += 100)
            ASSERT_EQ(file.write(mixedSegments(100, 65533)), qint64(100) * 65537);
        file.write(page.mid(2));
    }
    double peaks[2] = {0, 0};
    for (const QString &path : {plain, laden}) {
        const childpeak::Run run = childpeak::run(QStringLiteral("JpegCountsChild.Reads"), {path}, 120000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.lines, QStringList{QStringLiteral("1200 x 800")});
        peaks[path == laden] = run.peakMiB;
    }
    std::printf("plain %.0f MiB, after 125 MiB of segments %.0f MiB\n", peaks[0], peaks[1]);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_GT(peaks[0], 0);
    EXPECT_LT(peaks[1], peaks[0] + 12);
#endif
}
