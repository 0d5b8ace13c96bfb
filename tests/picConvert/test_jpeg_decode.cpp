// JPEG pages decoded by the picture reader's own libjpeg decoder: every
// layout read as Qt's reader shows it, at full size and at each reduction a
// path asks for; damaged data refused with a reason; every read upright as
// its Exif orientation asks, as cv::imread shows it. libjpeg's own memory
// limit stops a file that changed after it was judged (what it keeps is
// counted from the headers: test_jpeg_bounds.cpp).
#include "childPeak.h"
#include "convertFixtures.h"
#include "exifOrientation.h"
#include "jpegBomb.h"
#include "libjpegBytes.h"
#include "picConvert/pictureReader.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <vector>

using picconv::PictureReader;

namespace {
// Smooth colour gradients with a soft disc: what a decoder's scaling keeps
// close to a block's mean.
QImage testPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double dx = x - size.width() / 2.0;
            const double dy = y - size.height() / 2.0;
            const int disc = int(120 * std::exp(-(dx * dx + dy * dy) / 300.0));
            picture.setPixel(x, y,
                             qRgb(qMin(255, 40 + 2 * x + disc), qMin(255, 30 + 3 * y), qMin(255, 200 - x + disc / 2)));
        }
    }
    return picture;
}

struct Layout
{
    int components;   // 1 grey, 3 YCbCr, 4 CMYK with an Adobe segment
    bool subsampled;  // colour sampled 2 x 2 (4:2:0)
    bool progressive;
    bool arithmetic;
    bool restarts;    // a restart marker after every row of blocks
};

// The picture written by libjpeg in the layout. A CMYK picture holds its
// samples inverted, as Adobe's encoders write them: C, M, Y are the red,
// green and blue it shows, K is 255.
QByteArray writtenJpeg(const QImage &picture, const Layout &layout)
{
    const int n = layout.components;
    std::vector<JSAMPLE> row(size_t(picture.width()) * size_t(n));
    const auto rowAt = [&](int y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            JSAMPLE *at = row.data() + size_t(x) * size_t(n);
            if (n == 1) {
                at[0] = JSAMPLE(qGray(pixel));
                continue;
            }
            at[0] = JSAMPLE(qRed(pixel));
            at[1] = JSAMPLE(qGreen(pixel));
            at[2] = JSAMPLE(qBlue(pixel));
            if (n == 4)
                at[3] = 255;
        }
        return static_cast<const JSAMPLE *>(row.data());
    };
    const J_COLOR_SPACE space = n == 1 ? JCS_GRAYSCALE : n == 3 ? JCS_RGB : JCS_CMYK;
    return libjpegBytes(picture.size(), n, space, rowAt, [&layout](jpeg_compress_struct &info) {
        jpeg_set_quality(&info, 95, TRUE);
        if (layout.components == 3)
            info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = layout.subsampled ? 2 : 1;
        if (layout.progressive)
            jpeg_simple_progression(&info);
        info.arith_code = layout.arithmetic ? TRUE : FALSE;
        info.restart_in_rows = layout.restarts ? 1 : 0;
    });
}

// The scan data after the last scan header replaced by bytes that hold no
// marker: a sound structure over data libjpeg cannot make sense of.
QByteArray undecodableData(const QByteArray &jpeg)
{
    const int scan = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const int header = scan + 2 + ((uchar(jpeg[scan + 2]) << 8) | uchar(jpeg[scan + 3]));
    QByteArray bytes = jpeg.left(header);
    quint32 state = 12345;
    for (int i = header; i < jpeg.size() - 2; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.append(char((state >> 16) % 0xFF)); // never 0xFF
    }
    return bytes + QByteArray("\xFF\xD9", 2);
}

// The picture reduced as the reader reduces every kind: each pixel the mean
// of its block, trailing rows and columns that fill no block left out.
QImage blockMeans(const QImage &picture, int factor)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QImage out(qMax(1, rgb.width() / factor), qMax(1, rgb.height() / factor), QImage::Format_RGB888);
    for (int Y = 0; Y < out.height(); ++Y) {
        for (int X = 0; X < out.width(); ++X) {
            int sums[3] = {0, 0, 0};
            for (int y = Y * factor; y < (Y + 1) * factor; ++y) {
                const uchar *row = rgb.constScanLine(y);
                for (int x = X * factor; x < (X + 1) * factor; ++x) {
                    for (int c = 0; c < 3; ++c)
                        sums[c] += row[3 * x + c];
                }
            }
            uchar *to = out.scanLine(Y) + 3 * X;
            for (int c = 0; c < 3; ++c)
                to[c] = uchar((sums[c] + factor * factor / 2) / (factor * factor));
        }
    }
    return out;
}

struct Difference
{
    double mean = 0;
    int largest = 0;
};

// Sample by sample, of two pictures of one size (matrices in BGR order).
Difference differenceOf(const QImage &picture, const QImage &reference)
{
    const QImage a = picture.convertToFormat(QImage::Format_RGB888);
    const QImage b = reference.convertToFormat(QImage::Format_RGB888);
    Difference d;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int i = 0; i < 3 * a.width(); ++i) {
            const int off = std::abs(a.constScanLine(y)[i] - b.constScanLine(y)[i]);
            sum += off;
            d.largest = qMax(d.largest, off);
        }
    }
    d.mean = double(sum) / (3.0 * a.width() * a.height());
    return d;
}

QImage fromMatrix(const cv::Mat &bgr)
{
    return QImage(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888).copy();
}

} // namespace

// Every layout decodes as Qt's reader shows it at full size, and at each
// reduction as the mean of each block (libjpeg's own scaling comes close
// to it), as a picture and as a matrix; data cut off is refused from its
// structure, data that does not decode gives the page libjpeg makes of it.
TEST(JpegDecode, LayoutsReadAsQtShowsThemAtEveryReduction)
{
    const struct
    {
        const char *name;
        Layout layout;
    } cases[] = {
        {"grey", {1, false, false, false, false}},
        {"YCbCr 4:2:0", {3, true, false, false, false}},
        {"YCbCr 4:4:4", {3, false, false, false, false}},
        {"CMYK with an Adobe segment", {4, false, false, false, false}},
        {"progressive", {3, true, true, false, false}},
        {"progressive grey", {1, false, true, false, false}},
        {"arithmetic", {3, true, false, true, false}},
        {"arithmetic progressive CMYK", {4, false, true, true, false}},
        {"restart markers", {3, true, false, false, true}},
    };
    const QSize size(75, 53);
    const QImage picture = testPicture(size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.jpg"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::writeFile(path, writtenJpeg(picture, c.layout));
        QImageReader qt(path);
        const QImage reference = qt.read();
        ASSERT_EQ(reference.size(), size);
        const bool grey = c.layout.components == 1;

        PictureReader reader(path);
        ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
        EXPECT_EQ(reader.pageForm().grey, grey);
        for (int factor : {1, 2, 3, 4, 8}) {
            SCOPED_TRACE(factor);
            const QImage page = reader.readImage(0, factor);
            const QSize reduced(size.width() / factor, size.height() / factor);
            ASSERT_EQ(page.size(), reduced) << reader.refusal().toStdString();
            EXPECT_EQ(page.format(), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
            const cv::Mat matrix = reader.readMatrix(0, factor, PictureReader::Matrix::Colour);
            ASSERT_EQ(matrix.type(), CV_8UC3);
            ASSERT_EQ(QSize(matrix.cols, matrix.rows), reduced);
            EXPECT_EQ(reader.readMatrix(0, factor, PictureReader::Matrix::AnyColour).channels(), grey ? 1 : 3);
            const QImage expected = factor == 1 ? reference : blockMeans(reference, factor);
            for (const QImage &read : {page, fromMatrix(matrix)}) {
                const Difference d = differenceOf(read, expected);
                EXPECT_LE(d.mean, factor == 1 ? 0.5 : 1.5);
                EXPECT_LE(d.largest, factor == 1 ? 4 : 12);
            }
        }
    }

    const QByteArray baseline = writtenJpeg(picture, {3, true, false, false, false});
    fixtures::writeFile(path, baseline.left(baseline.size() * 2 / 3));
    PictureReader cut(path);
    EXPECT_FALSE(cut.open());
    EXPECT_TRUE(cut.refusal().contains(QLatin1String("damaged or incomplete structure")))
        << cut.refusal().toStdString();
    EXPECT_TRUE(cut.readImage(0).isNull());

    fixtures::writeFile(path, undecodableData(baseline));
    PictureReader undecodable(path);
    ASSERT_TRUE(undecodable.open()) << undecodable.refusal().toStdString();
    for (int factor : {1, 3}) {
        EXPECT_EQ(undecodable.readImage(0, factor).size(), QSize(size.width() / factor, size.height() / factor));
        EXPECT_TRUE(undecodable.refusal().isEmpty()) << undecodable.refusal().toStdString();
    }
}

// Every read gives the page as picture viewers show it: turned or mirrored
// as its Exif orientation asks, as cv::imread shows it, in a picture and in
// every matrix layout, at full size and reduced (each reduced pixel the mean
// of the upright page's block), grey and colour. Its size as shown is the
// turned one.
TEST(JpegDecode, EveryReadIsUprightAsItsExifAsks)
{
    const QSize size(64, 40);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    for (const int components : {3, 1}) {
        const QByteArray plain = writtenJpeg(testPicture(size), {components, false, false, false, false});
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << components << " components, orientation " << orientation);
            fixtures::writeFile(path, withExifOrientation(plain, orientation));
            const QImage shown = fromMatrix(cv::imread(path.toStdString(), cv::IMREAD_COLOR));
            PictureReader reader(path);
            ASSERT_TRUE(reader.open());
            const QSize upright = orientation >= 5 ? size.transposed() : size;
            ASSERT_EQ(shown.size(), upright);
            EXPECT_EQ(reader.uprightSize(), upright);
            for (int factor : {1, 2, 4}) {
                SCOPED_TRACE(factor);
                const QImage expected = factor == 1 ? shown : blockMeans(shown, factor);
                std::vector<QImage> reads{reader.readImage(0, factor)};
                for (auto layout : {PictureReader::Matrix::Colour, PictureReader::Matrix::AnyColour,
                                    PictureReader::Matrix::Unchanged}) {
                    cv::Mat matrix = reader.readMatrix(0, factor, layout);
                    if (matrix.channels() == 1)
                        cv::cvtColor(matrix, matrix, cv::COLOR_GRAY2BGR);
                    reads.push_back(fromMatrix(matrix));
                }
                for (const QImage &read : reads) {
                    ASSERT_EQ(read.size(), expected.size());
                    const Difference d = differenceOf(read, expected);
                    EXPECT_LE(d.mean, factor == 1 ? 0.5 : 1.5);
                    EXPECT_LE(d.largest, factor == 1 ? 4 : 12);
                }
            }
        }
    }
}

// A page is made upright as it is decoded, each row placed straight into
// its turned place: an A4 page at 600 dpi that its Exif turns a quarter is
// read whole and reduced holding what the same page upright holds, read
// from outside (a turned copy would add the page again: 100 MiB whole, 25
// reduced by 2).
TEST(JpegDecode, AnExifTurnedPageIsHeldOnce)
{
    QTemporaryDir dir;
    const QByteArray flat = jpegbomb::flatPicture(QSize(4960, 7016), 3, jpegbomb::Scans::Interleaved);
    for (const int factor : {1, 2}) {
        SCOPED_TRACE(factor);
        double peaks[2] = {0, 0};
        for (const int orientation : {1, 6}) {
            const QString path = dir.filePath(QStringLiteral("page_%1.jpg").arg(orientation));
            fixtures::writeFile(path, withExifOrientation(flat, orientation));
            const childpeak::Run run = childpeak::run(QStringLiteral("PictureDecodeChild.ReadsReduced"),
                                                      {path, QString::number(factor)}, 120000);
            ASSERT_TRUE(run.finished);
            ASSERT_EQ(run.lines.size(), 1);
            const QSize upright = orientation == 6 ? QSize(7016, 4960) : QSize(4960, 7016);
            EXPECT_TRUE(run.lines.first().startsWith(
                QStringLiteral("%1 x %2 ").arg(upright.width() / factor).arg(upright.height() / factor)))
                << run.lines.first().toStdString();
            peaks[orientation == 6] = run.peakMiB;
        }
        std::printf("A4 at 600 dpi reduced by %d: upright %.0f MiB, turned %.0f MiB\n", factor, peaks[0], peaks[1]);
#ifndef __SANITIZE_ADDRESS__
        EXPECT_LT(peaks[1], peaks[0] + (factor == 1 ? 30 : 10));
#endif
    }
}

// The child: the file read reduced, as the page list reads it; then, with a
// third argument, that file put in its place (saved over since it was
// opened) and read again.
TEST(JpegDecodeChild, ReadsReduced)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by the JpegDecode cases in a child process";
    const QStringList args = childpeak::args();
    PictureReader reader(args.at(0));
    ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
    if (args.size() > 2) {
        ASSERT_TRUE(QFile::remove(args.at(0)));
        ASSERT_TRUE(QFile::copy(args.at(2), args.at(0)));
    }
    const QImage page = reader.readImage(0, args.at(1).toInt());
    const QString memory = reader.memoryFailure() ? QStringLiteral(" (memory)") : QString();
    childpeak::report(page.isNull() ? QStringLiteral("refused: ") + reader.refusal() + memory : QStringLiteral("read"));
    childpeak::reportPeak();
}

// A file saved over after its structure was judged (a single-scan page
// replaced by one of the same size whose components come in separate
// scans) gets past the header count; libjpeg's own memory limit stops it
// before it allocates the 1.8 GB of coefficients, as a want of memory, read
// from outside. How soon it stops is kiv-hostilebench's to measure.
TEST(JpegDecode, LibjpegsLimitStopsAFileChangedSinceItWasJudged)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.jpg"));
    const QString later = dir.filePath(QStringLiteral("later.jpg"));
    const QSize size(17320, 17320);
    fixtures::writeFile(page, jpegbomb::flatPicture(size, 3, jpegbomb::Scans::Interleaved));
    fixtures::writeFile(later, jpegbomb::flatPicture(size, 3, jpegbomb::Scans::Separate));
    const childpeak::Run run =
        childpeak::run(QStringLiteral("JpegDecodeChild.ReadsReduced"), {page, QStringLiteral("8"), later}, 120000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1);
    EXPECT_TRUE(run.lines.first().startsWith(QStringLiteral("refused: out of memory: beyond the decoder's limit")))
        << run.lines.first().toStdString();
    EXPECT_TRUE(run.lines.first().endsWith(QStringLiteral("(memory)"))) << run.lines.first().toStdString();
    std::printf("peak %.0f MiB\n", run.peakMiB);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(run.peakMiB, 200);
#endif
}
