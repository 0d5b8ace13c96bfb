// jpegScale and tiffScale: enlargement in place, replaced only when complete.
#include "convertFixtures.h"
#include "picConvert/jpegStructure.h"
#include "picConvert/tiffCovert.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>
#include <unistd.h>

using namespace fixtures;

namespace {
// Converts Qt's dots per metre to dots per inch: a 300-dpi picture stores 11811 dots per metre,
// and 11811 × 0.0254 = 299.99 rounds to 300.
int dpiOf(const QImage &image)
{
    return qRound(image.dotsPerMeterX() * 0.0254);
}

// Resolution of every page as libtiff reads it.
QVector<float> tiffXResolutions(const QString &path)
{
    QVector<float> values;
    // An unreadable file gives an empty list rather than a failure, so a comparison against the
    // expected resolutions then fails.
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return values;
    // The do-while records the first page before TIFFReadDirectory moves on; x starts at 0, so a
    // page without the tag adds 0.
    do {
        float x = 0;
        TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x);
        values.append(x);
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return values;
}
} // namespace

// 2480 × 3508 at 300 dpi becomes 4960 × 7016 at 600; the folder check shows each file is replaced
// under its own name, ".jpeg" included, with nothing left beside it.
TEST(JpegScale, DoublesPixelsAndDensity)
{
    QTemporaryDir dir;
    const QString a4 = writeJpeg(dir.filePath("page.jpg"), QSize(2480, 3508), Qt::darkCyan, 300);
    const QString small = writeJpeg(dir.filePath("small.jpeg"), QSize(100, 50), Qt::yellow, 150);
    tiffCovert converter(nullptr);
    ASSERT_TRUE(converter.jpegScale({a4, small}, 2));

    const QImage big(a4);
    EXPECT_EQ(big.size(), QSize(4960, 7016));
    EXPECT_EQ(dpiOf(big), 600);
    EXPECT_TRUE(near(big.pixelColor(2000, 3000), Qt::darkCyan));
    const QImage smallBig(small);
    EXPECT_EQ(smallBig.size(), QSize(200, 100));
    EXPECT_EQ(dpiOf(smallBig), 300);
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"page.jpg", "small.jpeg"}));
}

// A page its Exif turns a quarter is enlarged as it is shown and written
// upright, with no orientation left to apply.
TEST(JpegScale, AnExifTurnedPageIsWrittenUpright)
{
    QTemporaryDir dir;
    const QString page = dir.filePath("turned.jpg");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KIV_TEST_DATA "/exif6_text_page.jpg"), page));
    // IMREAD_COLOR applies the Exif orientation, so this is the page as shown before enlarging.
    const cv::Mat shown = cv::imread(page.toStdString(), cv::IMREAD_COLOR);
    tiffCovert converter(nullptr);
    ASSERT_TRUE(converter.jpegScale({page}, 2));

    EXPECT_EQ(picconv::inspectJpeg(page).orientation, 1);
    // IMREAD_UNCHANGED ignores the orientation, so these are the pixels as stored; matching them
    // to the shown page scaled up proves they are stored upright.
    const cv::Mat enlarged = cv::imread(page.toStdString(), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(enlarged.size(), cv::Size(1280, 320));
    cv::Mat expected;
    cv::resize(shown, expected, enlarged.size(), 0, 0, cv::INTER_NEAREST);
    // The L1 norm summed over every channel value is divided by pixels × 3, giving the mean
    // difference per channel value.
    EXPECT_LT(cv::norm(enlarged, expected, cv::NORM_L1) / double(expected.total() * 3), 3.0);
}

TEST(JpegScale, RefusedFilesStayByteIdentical)
{
    QTemporaryDir dir;
    const QString good = writeJpeg(dir.filePath("good.jpg"), QSize(40, 30), Qt::red);
    const QString huge = writeJpeg(dir.filePath("huge.jpg"), QSize(1000, 1000), Qt::red);
    const QString cut = writeJpeg(dir.filePath("cut.jpg"), QSize(300, 300), Qt::red);
    QByteArray cutBytes = readFile(cut);
    // Dropping the second half of the bytes leaves a file without its end.
    cutBytes.chop(cutBytes.size() / 2);
    writeFile(cut, cutBytes);
    const QByteArray hugeBytes = readFile(huge);

    tiffCovert converter(nullptr);
    // 20 x 1000 pixels a side is beyond the page cap.
    EXPECT_FALSE(converter.jpegScale({huge}, 20));
    EXPECT_EQ(readFile(huge), hugeBytes);
    // A damaged file fails; the others in the list are still enlarged.
    EXPECT_FALSE(converter.jpegScale({cut, good}, 2));
    EXPECT_EQ(readFile(cut), cutBytes);
    EXPECT_EQ(QImage(good).size(), QSize(80, 60));
    // An empty list and a factor of 0 are both refused.
    EXPECT_FALSE(converter.jpegScale({}, 2));
    EXPECT_FALSE(converter.jpegScale({good}, 0));
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"cut.jpg", "good.jpg", "huge.jpg"}));
}

TEST(JpegScale, ReadOnlyFolderFailsAndKeepsFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; kiv-convert's test covers this as another user";
    QTemporaryDir dir;
    const QString jpg = writeJpeg(dir.filePath("page.jpg"), QSize(40, 30), Qt::red);
    const QByteArray before = readFile(jpg);
    // Without write permission on the folder no replacement can be created beside the file.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    tiffCovert converter(nullptr);
    EXPECT_FALSE(converter.jpegScale({jpg}, 2));
    // Write permission is restored so the temporary folder can be removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readFile(jpg), before);
}

TEST(TiffScale, TwoPagesDoubledResolutionDoubled)
{
    QTemporaryDir dir;
    const QString tif = writeTiff(dir.filePath("scan.tif"), {QSize(300, 400), QSize(300, 400)}, {Qt::red, Qt::blue}, 300);
    QString unassigned;
    tiffCovert converter(nullptr);
    // The test expects the string passed in to stay empty when the file is scaled in place.
    ASSERT_TRUE(converter.tiffScale({tif}, unassigned, 2));
    EXPECT_TRUE(unassigned.isEmpty());

    std::vector<cv::Mat> pages;
    ASSERT_TRUE(cv::imreadmulti(QFile::encodeName(tif).toStdString(), pages, cv::IMREAD_COLOR));
    ASSERT_EQ(pages.size(), 2u);
    const QColor colours[] = {Qt::red, Qt::blue};
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].cols, 600);
        EXPECT_EQ(pages[i].rows, 800);
        // Row 400, column 300 is the centre of a 600 × 800 page; OpenCV gives the channels as
        // blue, green, red, hence the reversed order.
        const cv::Vec3b bgr = pages[i].at<cv::Vec3b>(400, 300);
        EXPECT_TRUE(near(QColor(bgr[2], bgr[1], bgr[0]), colours[i])) << i;
    }
    // Both pages' 300 dpi doubles to 600.
    EXPECT_EQ(tiffXResolutions(tif), QVector<float>({600.f, 600.f}));
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"scan.tif"}));
}

TEST(TiffScale, RefusalsLeaveTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString tif = writeTiff(dir.filePath("scan.tif"), {QSize(30, 40)}, {Qt::red});
    const QString other = writeTiff(dir.filePath("other.tif"), {QSize(30, 40)}, {Qt::red});
    const QString upper = writeTiff(dir.filePath("UP.TIF"), {QSize(30, 40)}, {Qt::red});
    // The fields are size, grey and claimOnly: a 30 × 20 page of grey 9, then a 20000 × 20000 page
    // stated without pixel data, so the file stays small.
    const QString huge = writeRawTiff(dir.filePath("huge.tif"), {{QSize(30, 20), 9, false}, {QSize(20000, 20000), 0, true}});
    const QString notTiff = dir.filePath("fake.tif");
    writeFile(notTiff, "not a picture");
    const QStringList entries = folderEntries(dir.path());
    const QByteArray tifBytes = readFile(tif);
    const QByteArray hugeBytes = readFile(huge);

    struct Case
    {
        QVector<QString> list;
        int factor;
    };
    // The cases are an empty list, an upper-case ".TIF" name, two files at once, factor 0, the
    // huge page at factor 1, and text named ".tif"; each must fail.
    const Case cases[] = {{{}, 2}, {{upper}, 2}, {{tif, other}, 2}, {{tif}, 0}, {{huge}, 1}, {{notTiff}, 2}};
    for (const Case &c : cases) {
        QString dst;
        tiffCovert converter(nullptr);
        EXPECT_FALSE(converter.tiffScale(c.list, dst, c.factor)) << c.list.value(0).toStdString();
    }
    // No refusal adds or removes a file, and neither TIFF changes by a byte.
    EXPECT_EQ(folderEntries(dir.path()), entries);
    EXPECT_EQ(readFile(tif), tifBytes);
    EXPECT_EQ(readFile(huge), hugeBytes);
}
