// Memory that runs out in a picture operation of the window (the test switch
// KIV_TEST_ALLOC_FAIL makes a decode throw std::bad_alloc, as an allocation
// inside the decoder does) ends nothing: the path gives its usual failure and
// the pages listed before it stay.
#include "pagesFixture.h"

#include "childPeak.h"
#include "largePictures.h"
#include "picConvert/pictureReader.h"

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
// had; a turn that cannot be had leaves file, page and view as they were and
// names memory in its failure box.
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
    // The turn tells that memory ran out.
    EXPECT_EQ(w.boxes(), QStringList{QStringLiteral("warn|save failed: there was not enough memory to turn this "
                                                    "picture:\n")
                                     + files.at(1)});
    w.clearBoxes();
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

// The child: a page of 12000 x 12000 pixels (576 MB as a whole 8-bit RGBA
// page, a PNG delivered as "scan_1.jpg") is listed reduced; then the address
// space is held to what the process has plus 300 MB, so that the turn's
// whole-page read cannot be had. The turn shows its box naming memory, and
// the page stays listed and its file as it was.
TEST(PageMemoryChild, TurnsWithoutMemory)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by PageMemory.ATurnWithoutMemoryNamesMemory in a child process";
    PageWindow w;
    auto &p = w.pages();
    const QString file = w.outFile(QStringLiteral("scan_1.jpg"));
    ASSERT_TRUE(largepictures::writeDeepRgbaPng(file, QSize(12000, 12000)));
    ASSERT_TRUE(w.loadScan({file}));
    p.click(0);
    const QByteArray before = readFile(file);
    ASSERT_TRUE(childpeak::limitAddressSpace(qint64(300) << 20));
    p.turnLeft();
    // One line each: the path follows the reason on a line of its own.
    for (const QString &box : w.boxes())
        childpeak::report(QStringLiteral("box ") + QString(box).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    childpeak::report(QStringLiteral("listed %1, file kept %2").arg(itemTexts(w).join(QLatin1Char(','))).arg(readFile(file) == before));
}

TEST(PageMemory, ATurnWithoutMemoryNamesMemory)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
    const childpeak::Run run = childpeak::run(QStringLiteral("PageMemoryChild.TurnsWithoutMemory"), {}, 600000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(run.lines.size(), 2) << run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.lines.at(0).startsWith(
        QStringLiteral("box warn|save failed: there was not enough memory to turn this picture: /")))
        << run.lines.at(0).toStdString();
    EXPECT_TRUE(run.lines.at(0).endsWith(QStringLiteral("/scan_1.jpg")));
    EXPECT_EQ(run.lines.at(1), QStringLiteral("listed 1, file kept 1"));
}

// The child: the file listed as a scan's page list, then opened from disk;
// it tells how many pages were listed, whether it opened, and the boxes.
TEST(PageMemoryChild, ListsAndOpens)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by the PageMemory cases in a child process";
    const QString file = childpeak::args().value(0);
    PageWindow w;
    w.loadScan({file});
    childpeak::report(QStringLiteral("listed %1").arg(itemTexts(w).size()));
    for (const QString &box : w.boxes())
        childpeak::report(QStringLiteral("box ") + box);
    w.clearBoxes();
    childpeak::report(QStringLiteral("opened %1").arg(w.pages().openLocal(file)));
    for (const QString &box : w.boxes())
        childpeak::report(QStringLiteral("box ") + box);
    childpeak::reportPeak();
}

// libtiff reads every tag's value whole and keeps a copy: a sparse file of a
// few kilobytes whose XMP tag claims 1 GB cost gigabytes to list. The page
// headers are read within a bound, which leaves the tag unread: a 64 x 64
// page is listed and opened as it is, a page beyond the page cap refused as
// too large to read, each at a cost that depends on neither the tag nor the page, read from
// outside.
TEST(PageMemory, ALargeTiffTagCostsBoundedMemory)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QSize page;
        QStringList outcome;
    } cases[] = {
        {"small", QSize(64, 64), {"listed 1", "opened 1"}},
        {"beyond the cap",
         QSize(20000, 20000),
         // The child reports a box's first line: the file's path follows.
         {"listed 0", "box warn|this picture is too large to read:", "opened 0",
          "box warn|this picture is too large to read:"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("scan_1.tif"));
        ASSERT_TRUE(largepictures::writeLargeTagTiff(file, c.page, qint64(1000) << 20));
        const childpeak::Run run = childpeak::run(QStringLiteral("PageMemoryChild.ListsAndOpens"), {file}, 60000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.lines, c.outcome);
        std::printf("large tag, %s: peak %.0f MiB, %.1f s\n", c.name, run.peakMiB, run.seconds);
#ifndef __SANITIZE_ADDRESS__
        EXPECT_GT(run.peakMiB, 0);
        EXPECT_LT(run.peakMiB, 300);
#endif
        QFile::remove(file);
    }
    // The small page reads as written.
    const QString file = dir.filePath(QStringLiteral("small.tif"));
    ASSERT_TRUE(largepictures::writeLargeTagTiff(file, QSize(64, 64), qint64(1000) << 20));
    picconv::PictureReader reader(file);
    ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
    const QImage page = reader.readImage(0);
    ASSERT_EQ(page.size(), QSize(64, 64));
    EXPECT_EQ(page.pixelColor(20, 20), QColor(200, 200, 200));
}
