// covertTiffToJpg: one JPEG per TIFF page, all or nothing.
#include "convertFixtures.h"
#include "picConvert/tiffCovert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {
// Page i of each multi-page TIFF is filled with kRgb[i], so page order can be checked by the
// colour at its centre.
const QVector<QColor> kRgb = {Qt::red, Qt::green, Qt::blue};
const QVector<QSize> kThreePages(3, QSize(400, 600));
} // namespace

TEST(TiffToJpg, ThreePagesInOrderAtFullQualityTiffKept)
{
    QTemporaryDir dir;
    const QString tif = writeTiff(dir.filePath("scan.tif"), kThreePages, kRgb);
    ASSERT_FALSE(tif.isEmpty());
    const QByteArray before = readFile(tif);

    // The list starts non-empty to show that the converter appends: "earlier.jpg" must stay at
    // index 0, and the three page paths must follow at indexes 1 to 3.
    QVector<QString> out{QStringLiteral("earlier.jpg")};
    tiffCovert converter(nullptr);
    ASSERT_TRUE(converter.covertTiffToJpg({tif}, out));

    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(out[0], "earlier.jpg");
    for (int i = 0; i < 3; ++i) {
        // Pages are named base name, underscore and 1-based page number, in the TIFF's folder; for
        // example, i = 0 gives ".../scan_1.jpg".
        const QString expected = dir.path() + QStringLiteral("/scan_%1.jpg").arg(i + 1);
        EXPECT_EQ(out[i + 1], expected);
        const QImage page(expected);
        ASSERT_FALSE(page.isNull()) << expected.toStdString();
        EXPECT_EQ(page.size(), QSize(400, 600));
        EXPECT_TRUE(near(page.pixelColor(200, 300), kRgb[i])) << i;
        // Each quantization value is 1, which is what libjpeg's quality scaling gives at quality
        // 100.
        const QVector<int> quant = jpegQuantValues(expected);
        ASSERT_FALSE(quant.isEmpty());
        EXPECT_TRUE(std::all_of(quant.begin(), quant.end(), [](int v) { return v == 1; }));
    }
    // The source TIFF must be byte-for-byte unchanged, and the folder must hold no temporary file
    // beside the three pages.
    EXPECT_EQ(readFile(tif), before);
    EXPECT_EQ(folderEntries(dir.path()),
              QStringList({"scan.tif", "scan_1.jpg", "scan_2.jpg", "scan_3.jpg"}));
}

TEST(TiffToJpg, BaseNameEndsAtFirstDot)
{
    QTemporaryDir dir;
    // "a.b.tif" yields pages "a_1.jpg" and "a_2.jpg", not "a.b_1.jpg".
    const QString tif = writeTiff(dir.filePath("a.b.tif"), {QSize(40, 60), QSize(40, 60)}, {Qt::red, Qt::blue});
    QVector<QString> out;
    tiffCovert converter(nullptr);
    ASSERT_TRUE(converter.covertTiffToJpg({tif}, out));
    EXPECT_EQ(out, QVector<QString>({dir.filePath("a_1.jpg"), dir.filePath("a_2.jpg")}));
}

TEST(TiffToJpg, RefusedListsChangeNothing)
{
    QTemporaryDir dir;
    const QString upper = writeTiff(dir.filePath("A.TIF"), {QSize(40, 60)}, {Qt::red});
    const QString four = writeTiff(dir.filePath("a.tiff"), {QSize(40, 60)}, {Qt::red});
    const QString x = writeTiff(dir.filePath("x.tif"), {QSize(40, 60)}, {Qt::red});
    const QString y = writeTiff(dir.filePath("y.tif"), {QSize(40, 60)}, {Qt::red});
    const QStringList before = folderEntries(dir.path());

    // Each list is refused: an empty list, a ".tiff" suffix, an upper-case ".TIF" and two files at
    // once.
    const QVector<QVector<QString>> lists = {{}, {four}, {upper}, {x, y}};
    for (const QVector<QString> &list : lists) {
        QVector<QString> out;
        tiffCovert converter(nullptr);
        // The list size identifies which list failed.
        EXPECT_FALSE(converter.covertTiffToJpg(list, out)) << list.size();
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(folderEntries(dir.path()), before);
    }
}

TEST(TiffToJpg, FailedPageLeavesNoPageOfThisCall)
{
    // Page 2 claims a size beyond the pixel cap and has no data.
    QTemporaryDir dir;
    const QString tif = writeRawTiff(dir.filePath("scan.tif"),
                                     {{QSize(30, 20), 10, false}, {QSize(60000, 60000), 0, true}, {QSize(30, 20), 200, false}});
    QVector<QString> out;
    tiffCovert converter(nullptr);
    // Page 1 converts before page 2 fails, yet no "scan_1.jpg" may remain, and nothing may be
    // appended to out.
    EXPECT_FALSE(converter.covertTiffToJpg({tif}, out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"scan.tif"}));
}

TEST(TiffToJpg, PageThatCannotTakeItsNameUndoesTheOthers)
{
    // scan_2.jpg is a folder: page 2 cannot be put in place. The older
    // scan_1.jpg, already replaced by then, and scan_3.jpg keep their content.
    QTemporaryDir dir;
    const QString tif = writeTiff(dir.filePath("scan.tif"), kThreePages, kRgb);
    // scan_1.jpg and scan_3.jpg hold plain text rather than images, so a restored old file can be
    // told apart from a new page.
    writeFile(dir.filePath("scan_1.jpg"), "older page 1");
    ASSERT_TRUE(QDir(dir.path()).mkdir("scan_2.jpg"));
    writeFile(dir.filePath("scan_3.jpg"), "older page 3");
    QVector<QString> out;
    tiffCovert converter(nullptr);
    EXPECT_FALSE(converter.covertTiffToJpg({tif}, out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"scan.tif", "scan_1.jpg", "scan_2.jpg", "scan_3.jpg"}));
    // scan_1.jpg was already overwritten when page 2 failed, so matching its old bytes shows that
    // replaced files are put back, not just new files removed.
    EXPECT_EQ(readFile(dir.filePath("scan_1.jpg")), QByteArray("older page 1"));
    EXPECT_EQ(readFile(dir.filePath("scan_3.jpg")), QByteArray("older page 3"));
    EXPECT_TRUE(QFileInfo(dir.filePath("scan_2.jpg")).isDir());

    // Once the way is free, the older pages are replaced.
    ASSERT_TRUE(QDir(dir.path()).rmdir("scan_2.jpg"));
    // The same converter is reused after a failed call, and out is still empty from that call.
    ASSERT_TRUE(converter.covertTiffToJpg({tif}, out));
    EXPECT_TRUE(near(QImage(dir.filePath("scan_1.jpg")).pixelColor(5, 5), Qt::red));
    EXPECT_TRUE(near(QImage(dir.filePath("scan_3.jpg")).pixelColor(5, 5), Qt::blue));
    // After replacement no backup or temporary copy of the older pages remains.
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"scan.tif", "scan_1.jpg", "scan_2.jpg", "scan_3.jpg"}));
}
