// getTiffSinglePic, getTiffVecQimage and the two helpers nothing else calls.
#include "convertFixtures.h"
#include "picConvert/tiffCovert.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
