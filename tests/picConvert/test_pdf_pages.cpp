// picToPdf and picToPdfScale, inspected with poppler-utils.
#include "convertFixtures.h"
#include "exifOrientation.h"
#include "picConvert/tiffCovert.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <vector>

using namespace fixtures;

namespace {
// One page-size name as handed to the converter, with the width and height, in points, that every
// page of the resulting PDF must have.
struct NamedPage
{
    // Used as given for the converter's size argument, the trace label and the prefix of the
    // extracted streams; it may be empty.
    const char *name;
    QSizeF points;
};

// Red, with a blue block in the top-left corner: every turn and mirror
// puts the block elsewhere or changes the shape.
cv::Mat cornerPicture()
{
    // OpenCV holds BGR, so (0, 0, 255) is red and (255, 0, 0) is blue; the picture is 192 wide and
    // 128 tall, and its blue block covers a third of the width and half of the height.
    cv::Mat picture(128, 192, CV_8UC3, cv::Scalar(0, 0, 255));
    picture(cv::Rect(0, 0, 64, 64)).setTo(cv::Scalar(255, 0, 0));
    return picture;
}

// What must be stored for the picture to show as `upright` under the Exif
// orientation: the orientation's turn undone (6 and 8 undo each other).
cv::Mat storedFor(const cv::Mat &upright, int orientation)
{
    cv::Mat stored;
    // Example: for orientation 6 the 192 x 128 upright picture is stored as 128 x 192, turned
    // counterclockwise, so a viewer's clockwise turn restores it; 2, 3 and 4 are mirrors and need
    // no size change.
    switch (orientation) {
    case 2:
        cv::flip(upright, stored, 1);
        break;
    case 3:
        cv::flip(upright, stored, -1);
        break;
    case 4:
        cv::flip(upright, stored, 0);
        break;
    case 5:
        cv::transpose(upright, stored);
        break;
    case 6:
        cv::rotate(upright, stored, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
    case 7:
        // Orientation 7: the transpose followed by a flip on both axes gives the transverse
        // mirror.
        cv::transpose(upright, stored);
        cv::flip(stored, stored, -1);
        break;
    case 8:
        cv::rotate(upright, stored, cv::ROTATE_90_CLOCKWISE);
        break;
    default:
        // Covers orientation 1 and any value outside 2 to 8; clone gives a copy that shares no
        // pixels with the caller's matrix.
        stored = upright.clone();
        break;
    }
    return stored;
}

// Encodes to a JPEG at quality 95 with no Exif orientation; ExifOrientedJpegsShowUpright adds the
// orientation to these bytes afterwards.
QByteArray encoded(const cv::Mat &picture)
{
    std::vector<uchar> bytes;
    cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, 95});
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// Mean difference a sample of two renderings of one size; 255 when the
// sizes differ.
double meanDifference(const QImage &a, const QImage &b)
{
    // A null first image counts as fully different, so two null renderings never pass as equal.
    if (a.size() != b.size() || a.isNull())
        return 255;
    // Both images become 3 bytes a pixel, so samples compare one to one whatever format each
    // rendering came in.
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    // The inner loop stops at 3 x width, so any padding at the end of a scan line is left out.
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < 3 * x.width(); ++i)
            sum += std::abs(x.constScanLine(row)[i] - y.constScanLine(row)[i]);
    // The mean is taken per sample: a 2 x 2 image with one sample off by 12 gives 12 / 12 = 1.0.
    return sum / (3.0 * x.width() * x.height());
}

// The last three entries, an empty name and an unknown one, both expect A4 (595 x 842), and
// "LEGAL" expects legal size, so the converter must fall back to A4 and match names regardless of
// case.
const NamedPage kPageSizes[] = {
    {"letter", {612, 792}}, {"LEGAL", {612, 1008}}, {"a5", {420, 595}}, {"b5", {499, 709}},
    {"folio", {595, 935}},  {"a4", {595, 842}},     {"", {595, 842}},   {"xyz", {595, 842}},
};
} // namespace

// gtest builds a fresh fixture for each test, so each test gets its own temporary folder and three
// new JPEGs.
class PdfPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An assertion in SetUp ends the test before its body runs, so no test runs without the
        // poppler tools.
        ASSERT_TRUE(haveProgram("pdfinfo") && haveProgram("pdfimages") && haveProgram("pdftoppm"))
            << "poppler-utils are needed";
        // Shapes that fit A4's printable area at the first picture's factor.
        jpegs = {writeJpeg(dir.filePath("p1.jpg"), QSize(200, 280), Qt::red),
                 writeJpeg(dir.filePath("p2.jpg"), QSize(160, 200), Qt::green),
                 writeJpeg(dir.filePath("p3.jpeg"), QSize(200, 260), Qt::blue)};
    }

    // The converter names its output after the first picture in the list, in that picture's
    // folder, so p1.jpg gives p1.pdf.
    QString pdf() const { return dir.filePath("p1.pdf"); }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    // 200 x 280 red, 160 x 200 green and 200 x 260 blue; at the first picture's 25 ppi the tallest
    // is 280 / 25 x 72 = 806 pt, within A4's 822 pt printable height.
    QVector<QString> jpegs;
    tiffCovert converter{nullptr};
};

TEST_F(PdfPages, PageSizeByNameJpegDataUnchanged)
{
    for (const NamedPage &size : kPageSizes) {
        SCOPED_TRACE(size.name);
        // Starts non-empty to show that the converter replaces it with the output path.
        QString dst = QStringLiteral("previous");
        ASSERT_TRUE(converter.picToPdf(jpegs, dst, QString::fromLatin1(size.name)));
        EXPECT_EQ(dst, pdf());
        EXPECT_EQ(pdfPageSizes(pdf()), QVector<QSizeF>(3, size.points));
        // A separate prefix for each size keeps the streams extracted for one size from mixing
        // with another's.
        const QVector<QByteArray> streams = pdfJpegStreams(pdf(), dir.filePath(QStringLiteral("x_%1").arg(size.name)));
        ASSERT_EQ(streams.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(streams[i] == readFile(jpegs[i])) << i;

        QString scaledDst;
        ASSERT_TRUE(converter.picToPdfScale(jpegs, scaledDst, 2, QString::fromLatin1(size.name)));
        EXPECT_EQ(scaledDst, pdf());
        EXPECT_EQ(pdfPageSizes(pdf()), QVector<QSizeF>(3, size.points));
        const QVector<PdfImage> images = pdfImages(pdf());
        ASSERT_EQ(images.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(images[i].size, QImage(jpegs[i]).size() * 2) << i;
    }
}

TEST_F(PdfPages, ScaleDrawsAtTheSameSizeWithTwiceThePixels)
{
    QString dst;
    ASSERT_TRUE(converter.picToPdf(jpegs, dst, "a4"));
    const QVector<PdfImage> plain = pdfImages(pdf());
    ASSERT_TRUE(converter.picToPdfScale(jpegs, dst, 2, "a4"));
    const QVector<PdfImage> scaled = pdfImages(pdf());
    ASSERT_EQ(plain.size(), 3);
    ASSERT_EQ(scaled.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // A tolerance of 1 covers the rounding in the resolutions pdfimages reports.
        EXPECT_NEAR(scaled[i].xPpi, 2 * plain[i].xPpi, 1) << i;
        EXPECT_NEAR(scaled[i].yPpi, 2 * plain[i].yPpi, 1) << i;
    }
    // The first picture fills the printable width (575 pt): 200 px -> 25 ppi.
    EXPECT_EQ(plain[0].xPpi, 25);
    // The narrower second picture keeps the first picture's factor.
    EXPECT_EQ(plain[1].xPpi, 25);
    // At 36 dpi one pixel is 2 pt, so (15, 15) lies 30 pt from the page corner, inside the green
    // picture that starts at the 10 pt margin.
    const QImage page = renderPdfPage(pdf(), 2, 36, dir.filePath("render"));
    EXPECT_TRUE(near(page.pixelColor(15, 15), Qt::green));
}

TEST_F(PdfPages, TiffPagesAndOnlyTheFirstTiff)
{
    const QVector<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // Four 80 x 100 pages in one TIFF, each filled with its own colour, so each rendered page can
    // be matched to its source page.
    const QString four = writeTiff(dir.filePath("four.tif"), QVector<QSize>(4, QSize(80, 100)), colours);
    const QString t1 = writeTiff(dir.filePath("t1.tiff"), QVector<QSize>(2, QSize(80, 100)), {Qt::red, Qt::red});
    const QString t2 = writeTiff(dir.filePath("t2.tif"), QVector<QSize>(3, QSize(80, 100)), {Qt::blue, Qt::blue, Qt::blue});

    QString dst;
    ASSERT_TRUE(converter.picToPdf({four}, dst, "a4"));
    EXPECT_EQ(dst, dir.filePath("four.pdf"));
    EXPECT_EQ(pdfPageSizes(dst).size(), 4);
    for (int page = 1; page <= 4; ++page) {
        const QImage image = renderPdfPage(dst, page, 36, dir.filePath("render"));
        // At 36 dpi (20, 20) is 40 pt in, inside the picture; 20 allows for rendering differences.
        EXPECT_TRUE(near(image.pixelColor(20, 20), colours[page - 1], 20)) << page;
    }
    ASSERT_TRUE(converter.picToPdf({t1, t2}, dst, "a4"));
    EXPECT_EQ(dst, dir.filePath("t1.pdf"));
    // Two pages, not five: only t1's pages are used, and t2 is left out.
    EXPECT_EQ(pdfPageSizes(dst).size(), 2);
    ASSERT_TRUE(converter.picToPdfScale({four}, dst, 2, "letter"));
    EXPECT_EQ(pdfPageSizes(dst), QVector<QSizeF>(4, QSizeF(612, 792)));
    // value(3) returns an empty image when a page is missing, so a missing fourth page fails the
    // comparison instead of crashing; 80 x 100 doubled is 160 x 200.
    EXPECT_EQ(pdfImages(dst).value(3).size, QSize(160, 200));
}

TEST_F(PdfPages, LaterFilesAreReadByContent)
{
    QImage clear(60, 90, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(clear.save(dir.filePath("clear.png"), "png"));
    QImage grey(60, 90, QImage::Format_Grayscale8);
    grey.fill(Qt::gray);
    // A TIFF under a name that also holds ".jpg", so only its content tells what it is.
    ASSERT_TRUE(grey.save(dir.filePath("grey.jpg.tif"), "tiff"));
    QString dst;
    ASSERT_TRUE(converter.picToPdf({jpegs[0], dir.filePath("clear.png"), dir.filePath("grey.jpg.tif")}, dst, "a4"));
    EXPECT_EQ(pdfPageSizes(dst).size(), 3);
    // Transparent parts lie on white paper.
    EXPECT_TRUE(near(renderPdfPage(dst, 2, 36, dir.filePath("render")).pixelColor(20, 20), Qt::white));
    // Page 3 must show grey, so the TIFF was decoded as a TIFF and not refused or read as a JPEG.
    EXPECT_TRUE(near(renderPdfPage(dst, 3, 36, dir.filePath("render")).pixelColor(20, 20), Qt::gray));
}

TEST_F(PdfPages, ProgressiveAndGreyJpegsGoInUnchanged)
{
    const cv::Mat grey(120, 90, CV_8UC1, cv::Scalar(90));
    const cv::Mat colour(120, 90, CV_8UC3, cv::Scalar(200, 40, 10));
    const QString progressive = dir.filePath("prog.jpg");
    const QString greyJpeg = dir.filePath("grey.jpg");
    ASSERT_TRUE(cv::imwrite(QFile::encodeName(progressive).toStdString(), colour,
                            {cv::IMWRITE_JPEG_PROGRESSIVE, 1}));
    ASSERT_TRUE(cv::imwrite(QFile::encodeName(greyJpeg).toStdString(), grey));
    QString dst;
    ASSERT_TRUE(converter.picToPdf({progressive, greyJpeg}, dst, "a4"));
    const QVector<QByteArray> streams = pdfJpegStreams(dst, dir.filePath("x"));
    ASSERT_EQ(streams.size(), 2);
    EXPECT_TRUE(streams[0] == readFile(progressive));
    EXPECT_TRUE(streams[1] == readFile(greyJpeg));
    // BGR (200, 40, 10) renders as RGB (10, 40, 200); 20 covers JPEG loss.
    EXPECT_TRUE(near(renderPdfPage(dst, 1, 36, dir.filePath("render")).pixelColor(20, 20), QColor(10, 40, 200), 20));
}

TEST_F(PdfPages, EmptyOrUnsupportedLists)
{
    const QStringList before = folderEntries(dir.path());
    QString dst = QStringLiteral("was");
    EXPECT_FALSE(converter.picToPdf({}, dst, "a4"));
    // With an empty list picToPdf clears dst, while picToPdfScale leaves it as it was.
    EXPECT_TRUE(dst.isEmpty());
    dst = QStringLiteral("was");
    EXPECT_FALSE(converter.picToPdfScale({}, dst, 2, "a4"));
    EXPECT_EQ(dst, "was");

    writeFile(dir.filePath("pic.png"), "x");
    writeFile(dir.filePath("bad.jpg"), "not a picture");
    writeFile(dir.filePath("UP.JPG"), readFile(jpegs[0]));
    // Each list is refused for its first file: content that is no picture, an upper-case .JPG name
    // over valid JPEG data, and a bad JPEG ahead of a good one.
    const QVector<QVector<QString>> refused = {{dir.filePath("pic.png")}, {dir.filePath("UP.JPG")},
                                               {dir.filePath("bad.jpg"), jpegs[0]}};
    for (const QVector<QString> &list : refused) {
        EXPECT_FALSE(converter.picToPdf(list, dst, "a4")) << list[0].toStdString();
        // Even when refused, dst holds the output path derived from the first file: baseName stops
        // at the first dot, so UP.JPG gives UP.pdf.
        EXPECT_EQ(dst, QFileInfo(list[0]).absolutePath() + "/" + QFileInfo(list[0]).baseName() + ".pdf");
        EXPECT_FALSE(converter.picToPdfScale(list, dst, 2, "a4"));
    }
    // Only the three files written here are new: neither refusal leaves a PDF or any other file
    // behind.
    QStringList expected = before + QStringList({"UP.JPG", "bad.jpg", "pic.png"});
    expected.sort();
    EXPECT_EQ(folderEntries(dir.path()), expected);
}

// JPEG files whose segments a decoder refuses, though they end properly:
// they are not carried into a document that no viewer could show.
TEST_F(PdfPages, JpegsADecoderRefusesMakeNoDocument)
{
    const QByteArray good = readFile(jpegs[1]);
    struct Case
    {
        const char *name;
        const char *marker;
        // Counted from the marker's first byte: with the marker at 100 and offset 5, writing
        // starts at byte 105.
        int offset; // from the marker
        QByteArray bytes;
    };
    const Case cases[] = {
        {"Huffman table with more codes than fit", "\xFF\xC4", 5, QByteArray("\x04\x04", 2)},
        {"scan of a component not in the frame", "\xFF\xDA", 5, QByteArray("\x09", 1)},
        {"wider than a decoder takes", "\xFF\xC0", 7, QByteArray("\xFF\xF0", 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        // The first occurrence of the two-byte marker; the assertion requires it to be found and
        // not at the very start.
        const int at = bytes.indexOf(QByteArray(c.marker, 2));
        ASSERT_GT(at, 0);
        // Overwrites in place, so the file keeps its length and its ending.
        bytes.replace(at + c.offset, c.bytes.size(), c.bytes);
        // Only the middle JPEG is damaged; the first and third stay valid, so the refusal comes
        // from that one picture.
        writeFile(jpegs[1], bytes);
        const QStringList before = folderEntries(dir.path());
        QString dst;
        EXPECT_FALSE(converter.picToPdf(jpegs, dst, "a4"));
        EXPECT_EQ(folderEntries(dir.path()), before);
    }
}

TEST_F(PdfPages, UnreadableMiddlePictureLeavesOlderDocument)
{
    QByteArray cut = readFile(jpegs[1]);
    // Removes the second half, so the file ends partway through its data.
    cut.chop(cut.size() / 2);
    writeFile(jpegs[1], cut);
    // A p1.pdf that already exists: a failed conversion must leave its content and the folder as
    // they were.
    writeFile(pdf(), "older document");
    const QStringList before = folderEntries(dir.path());
    QString dst;
    EXPECT_FALSE(converter.picToPdf(jpegs, dst, "a4"));
    EXPECT_FALSE(converter.picToPdfScale(jpegs, dst, 2, "a4"));
    EXPECT_EQ(readFile(pdf()), QByteArray("older document"));
    EXPECT_EQ(folderEntries(dir.path()), before);
}

TEST_F(PdfPages, PictureThatFailsWhileWritingLeavesNoDocument)
{
    // Headers that read well, pixel data that does not: found only while
    // the document is written.
    QImage picture(60, 80, QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    ASSERT_TRUE(picture.save(dir.filePath("cut.png"), "png"));
    QByteArray png = readFile(dir.filePath("cut.png"));
    // The header survives while half the compressed data is gone.
    png.chop(png.size() / 2);
    writeFile(dir.filePath("cut.png"), png);
    const QString tif = writeRawTiff(dir.filePath("scan.tif"), {{QSize(30, 20), 50, false}, {QSize(30, 20), 0, true}});
    const QStringList before = folderEntries(dir.path());

    QString dst;
    // The broken PNG lies between two good JPEGs; the folder check below shows no partial document
    // is left behind.
    EXPECT_FALSE(converter.picToPdf({jpegs[0], dir.filePath("cut.png"), jpegs[2]}, dst, "a4"));
    EXPECT_FALSE(converter.picToPdf({tif}, dst, "a4"));
    EXPECT_FALSE(converter.picToPdfScale({tif}, dst, 2, "a4"));
    EXPECT_EQ(folderEntries(dir.path()), before);
}

TEST_F(PdfPages, TallPageShrinksIntoThePrintableArea)
{
    // A legal-sized scan on A4 paper, with a red band at its bottom.
    const QString legal = writeJpeg(dir.filePath("legal.jpg"), QSize(2550, 4200), Qt::black, 300, Qt::red, 200);
    // Its name, legal_2.jpg, differs from legal.pdf, the output name, so nothing here is
    // overwritten.
    const QString a4 = writeJpeg(dir.filePath("legal_2.jpg"), QSize(2480, 3508), Qt::black);
    QString dst;
    ASSERT_TRUE(converter.picToPdf({legal, a4}, dst, "a4"));
    // At 72 dpi one pixel is one point, so the rendering is A4's 595 x 842.
    const QImage page = renderPdfPage(dst, 1, 72, dir.filePath("render"));
    ASSERT_EQ(page.size(), QSize(595, 842));
    // Start values lie outside the page, so the first non-white pixel sets all four; if none is
    // found bottom stays -1 and the checks below fail.
    int top = page.height(), bottom = -1, left = page.width(), right = -1;
    bool redAtBottom = false;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (near(c, Qt::white, 30))
                continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
            // 825 is within 17 pt of the page's bottom, so red there shows the band was not cut
            // off.
            if (y >= 825 && near(c, Qt::red, 60))
                redAtBottom = true;
        }
    }
    EXPECT_GE(left, 9);
    EXPECT_GE(top, 9);
    EXPECT_LE(right, 595 - 10);
    EXPECT_LE(bottom, 842 - 10);
    // 842 - 10 is the printable area's bottom edge; requiring the picture to reach 842 - 12 shows
    // it was shrunk to fill the height, not merely to fit inside it.
    EXPECT_GE(bottom, 842 - 12);
    EXPECT_TRUE(redAtBottom);

    // An A4 scan on A4 paper is drawn at the first picture's factor
    // unchanged: 2550 px over 575 pt.
    const QVector<PdfImage> images = pdfImages(dst);
    ASSERT_EQ(images.size(), 2);
    // 2550 / (575 / 72) is about 319.3, rounded to 319; at that factor the 2480 x 3508 scan
    // measures 559 x 791 pt, within 575 x 822.
    EXPECT_EQ(images[1].xPpi, qRound(2550 / (575 / 72.0)));
    // The legal scan at 319.3 ppi would be 947 pt tall, so it is drawn at 4200 / (822 / 72), about
    // 367.9, rounded to 368.
    EXPECT_EQ(images[0].yPpi, qRound(4200 / (822 / 72.0)));
}

// 1-bit pictures: black and white go in as grey, a colour table keeps its
// colours, as a TIFF page and as a listed picture.
TEST_F(PdfPages, OneBitPicturesKeepTheirColours)
{
    // 16 x 8 pixels: the top half index 0, the bottom half index 1.
    const QByteArray halves = QByteArray(8, char(0x00)) + QByteArray(8, char(0xFF));
    RawTiffPage palette{QSize(16, 8), 0, false, 1, halves, 3, 1};
    // A TIFF colour map lists every red, then every green, then every blue, in 16 bits: index 0 is
    // (65535, 0, 0), red, and index 1 is (0, 0, 65535), blue.
    palette.colourMap = {65535, 0, 0, 0, 0, 65535}; // red, blue
    const QString paletteTif = writeRawTiff(dir.filePath("palette.tif"), {palette});
    const QString bilevelTif = writeRawTiff(dir.filePath("bilevel.tif"), {{QSize(16, 8), 0, false, 1, halves, 1, 1}});

    // PNG files listed first: read by content, they fill the printable width.
    QImage mono(16, 8, QImage::Format_Mono);
    // The same indices and colours as the TIFF's colour map, so each PNG must render like its
    // TIFF.
    mono.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < 8; ++y)
        std::fill(mono.scanLine(y), mono.scanLine(y) + mono.bytesPerLine(), y < 4 ? 0x00 : 0xFF);
    const QString palettePng = dir.filePath("palette_png.jpg");
    ASSERT_TRUE(mono.save(palettePng, "png"));
    // The same bits with a black-and-white table, which must go in as grey.
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const QString bilevelPng = dir.filePath("bilevel_png.jpg");
    ASSERT_TRUE(mono.save(bilevelPng, "png"));

    struct Case
    {
        QString source;
        QString colour;
        QColor top;
        QColor bottom;
    };
    const Case cases[] = {
        {paletteTif, "rgb", Qt::red, Qt::blue},
        {bilevelTif, "gray", Qt::black, Qt::white},
        {palettePng, "rgb", Qt::red, Qt::blue},
        {bilevelPng, "gray", Qt::black, Qt::white},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        for (int factor : {1, 2}) {
            QString dst;
            ASSERT_TRUE(factor == 1 ? converter.picToPdf({c.source}, dst, "a4")
                                    : converter.picToPdfScale({c.source}, dst, factor, "a4"));
            // pdfimages reports the colour space as "rgb" or "gray"; value(0) gives an empty entry
            // when no image is present.
            EXPECT_EQ(pdfImages(dst).value(0).colour, c.colour) << factor;
            // 575 x 287 points from the top-left corner of the printable area.
            const QImage page = renderPdfPage(dst, 1, 72, dir.filePath("render"));
            // The 16 x 8 picture is 575 x 287.5 pt from the top at 10 pt, so its halves split at
            // about 154 pt: row 60 lies in the top half, row 250 in the bottom.
            EXPECT_TRUE(near(page.pixelColor(100, 60), c.top, 30)) << factor;
            EXPECT_TRUE(near(page.pixelColor(100, 250), c.bottom, 30)) << factor;
        }
    }
}

// A JPEG whose Exif asks for a turn or a mirror shows on its page as the
// page list shows it, placed as the upright picture, in every orientation:
// carried over, its data goes in unchanged (drawn turned); drawn enlarged,
// it is decoded upright.
TEST_F(PdfPages, ExifOrientedJpegsShowUpright)
{
    const cv::Mat upright = cornerPicture();
    const QString plain = dir.filePath("upright.jpg");
    writeFile(plain, encoded(upright));
    QString dst;
    ASSERT_TRUE(converter.picToPdf({plain}, dst, "a4"));
    // The upright file's renderings, at factor 1 and at factor 2, are the reference for every
    // orientation.
    const QImage expected = renderPdfPage(dst, 1, 36, dir.filePath("upright"));
    ASSERT_TRUE(converter.picToPdfScale({plain}, dst, 2, "a4"));
    const QImage expectedEnlarged = renderPdfPage(dst, 1, 36, dir.filePath("upright"));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QString file = dir.filePath(QStringLiteral("turned_%1.jpg").arg(orientation));
        writeFile(file, withExifOrientation(encoded(storedFor(upright, orientation)), orientation));
        // A separate prefix per orientation keeps each one's extracted streams and renderings
        // apart.
        const QString work = dir.filePath(QStringLiteral("work_%1").arg(orientation));
        ASSERT_TRUE(converter.picToPdf({file}, dst, "a4"));
        // The oriented file, Exif included, goes in byte for byte, so the page must turn it when
        // drawing.
        EXPECT_TRUE(pdfJpegStreams(dst, work).value(0) == readFile(file));
        // A mean below 1.0 allows JPEG and rendering noise, while a moved or reshaped blue block
        // would change whole areas by 255 in two channels.
        EXPECT_LT(meanDifference(renderPdfPage(dst, 1, 36, work), expected), 1.0);
        ASSERT_TRUE(converter.picToPdfScale({file}, dst, 2, "a4"));
        EXPECT_LT(meanDifference(renderPdfPage(dst, 1, 36, work), expectedEnlarged), 1.0);
    }
}
