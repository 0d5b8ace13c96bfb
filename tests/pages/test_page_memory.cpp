// Memory that runs out in a picture operation of the window (the test switch
// KIV_TEST_ALLOC_FAIL makes a decode throw std::bad_alloc, as an allocation
// inside the decoder does) ends nothing: the path gives its usual failure and
// the pages listed before it stay.
#include "pagesFixture.h"

#include <gtest/gtest.h>

#include <QGraphicsView>
#include <QListWidget>
#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace {

// Sets the switch for its own lifetime.
class AllocationFailure
{
public:
    explicit AllocationFailure(const char *decodes) { qputenv("KIV_TEST_ALLOC_FAIL", decodes); }
    ~AllocationFailure() { qunsetenv("KIV_TEST_ALLOC_FAIL"); }
    AllocationFailure(const AllocationFailure &) = delete;
    AllocationFailure &operator=(const AllocationFailure &) = delete;
};

QStringList jpegScan(PageWindow &w, int pages, int width, int height)
{
    QStringList files;
    for (int i = 1; i <= pages; ++i) {
        files << w.outFile(QStringLiteral("scan_%1.jpg").arg(i));
        writePicture(files.last(), texturedPicture(width, height, 3));
    }
    return files;
}

QStringList itemTexts(PageWindow &w)
{
    QStringList texts;
    auto *list = w.widget<QListWidget>("listWidgetImages");
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A scan whose page list runs out of memory at one of its decodes.
struct FailingScan
{
    const char *what;
    bool tiff;             // one three-page TIFF, else four JPEG files
    const char *decodes;   // the switch's value
    QStringList listed;    // the thumbnails left
};

} // namespace

// The page list of a scan: the page whose decode runs out of memory gets the
// box of a file that does not read, and the pages before it stay listed.
TEST(PageMemory, ThePageListKeepsThePagesBeforeTheOneThatRanOutOfMemory)
{
    const FailingScan cases[] = {
        {"third of four JPEG files", false, "pagelist:3", {"1", "2"}},
        {"first of four JPEG files", false, "pagelist", {}},
        {"second page of a three-page TIFF", true, "pagelist:2", {"1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PageWindow w;
        auto &p = w.pages();
        QStringList files;
        if (c.tiff) {
            files << w.outFile(QStringLiteral("batch.tif"));
            const std::vector<cv::Mat> pages(3, texturedPicture(60, 80, 3));
            ASSERT_TRUE(cv::imwritemulti(files.first().toStdString(), pages));
        } else {
            files = jpegScan(w, 4, 60, 80);
        }
        {
            AllocationFailure failing(c.decodes);
            EXPECT_FALSE(w.loadScan(files));
        }
        const QString failed = c.tiff ? QString() : files.at(c.listed.size());
        EXPECT_EQ(w.boxes(), QStringList{QStringLiteral("warn|") + failed + QStringLiteral("open fail or not support")});
        EXPECT_EQ(itemTexts(w), c.listed);
        EXPECT_EQ(p.mats().size(), c.listed.size());
        EXPECT_EQ(p.codeNames().size(), c.listed.size());
        EXPECT_EQ(p.imageNames().size(), c.listed.size());
        EXPECT_EQ(p.curNames().size(), c.listed.size());
        if (!c.listed.isEmpty()) {
            EXPECT_EQ(p.attrValue(0), QStringLiteral("ori_image_1"));
        }

        // The window goes on: the same scan loads whole once memory is there.
        w.clearBoxes();
        EXPECT_TRUE(w.loadScan(files));
        EXPECT_EQ(itemTexts(w).size(), c.tiff ? 3 : 4);
        EXPECT_TRUE(w.boxes().isEmpty()) << w.boxes().join(QLatin1Char('\n')).toStdString();
    }
}

// Opening from disk: the box of a picture that does not open, and the pages
// of the scan listed before stay as they were, whichever of its two decodes
// ran out.
TEST(PageMemory, OpeningFromDiskKeepsTheListedPages)
{
    for (const char *decodes : {"openfile:1", "openfile:2"}) {
        SCOPED_TRACE(decodes);
        PageWindow w;
        auto &p = w.pages();
        ASSERT_TRUE(w.loadScan(jpegScan(w, 2, 60, 80)));
        QTemporaryDir disk;
        const QString photo = disk.filePath(QStringLiteral("photo.jpg"));
        writePicture(photo, texturedPicture(40, 30, 3));
        {
            AllocationFailure failing(decodes);
            EXPECT_FALSE(p.openLocal(photo));
        }
        EXPECT_EQ(w.boxes(), QStringList{QStringLiteral("warn|open pic fail")});
        EXPECT_EQ(itemTexts(w), QStringList({"1", "2"}));
        EXPECT_EQ(p.codeNames(), QList<QString>({"ori_image_1", "ori_image_2"}));
        EXPECT_FALSE(p.localPic());
        EXPECT_EQ(p.attrValue(1), QStringLiteral("scan_1.jpg"));

        w.clearBoxes();
        EXPECT_TRUE(p.openLocal(photo));
        EXPECT_EQ(p.codeNames(), QList<QString>({"原始图"}));
        EXPECT_TRUE(w.boxes().isEmpty());
    }
}

// The viewer shows the page from its reduced matrix when its file cannot be
// had; a turn that cannot be had leaves file, page and view as they were.
// Neither has a box of its own for a picture that does not read.
TEST(PageMemory, ViewerAndRotationLeaveThePagesAsTheyWere)
{
    PageWindow w;
    auto &p = w.pages();
    w.widget<QGraphicsView>("graphicsView")->resize(200, 200);
    // A feeder scan at 1200 dpi is listed reduced by 3.
    p.scanParam().OriginalSource = QStringLiteral("adf");
    p.scanParam().Resolution = 1200;
    const QStringList files = jpegScan(w, 2, 90, 120);
    ASSERT_TRUE(w.loadScan(files));
    ASSERT_EQ(p.picScale(), 3);

    {
        AllocationFailure failing("viewer");
        p.click(1);
    }
    ASSERT_NE(p.pixItem(), nullptr);
    EXPECT_EQ(p.imageSrc().size(), QSize(30, 40));
    p.click(1);
    EXPECT_EQ(p.imageSrc().size(), QSize(90, 120));

    const QByteArray before = readFile(files.at(1));
    const cv::Mat matrix = p.mats().at(1).clone();
    {
        AllocationFailure failing("rotation");
        p.turnLeft();
    }
    EXPECT_EQ(readFile(files.at(1)), before);
    ASSERT_EQ(p.mats().at(1).size(), matrix.size());
    EXPECT_EQ(cv::norm(p.mats().at(1), matrix, cv::NORM_INF), 0);
    EXPECT_EQ(p.imageSrc().size(), QSize(90, 120));
    EXPECT_EQ(p.attrValue(2), QStringLiteral("120"));
    EXPECT_EQ(itemTexts(w), QStringList({"1", "2"}));

    p.turnLeft();
    EXPECT_EQ(cv::imread(files.at(1).toStdString()).cols, 120);
    EXPECT_EQ(p.attrValue(2), QStringLiteral("90"));
    EXPECT_TRUE(w.boxes().isEmpty()) << w.boxes().join(QLatin1Char('\n')).toStdString();
}
