// Page rotation: the file is rewritten turned, the matrix turns with it, a
// failed write changes nothing; reset.
#include "pagesFixture.h"

#include "jpegBomb.h"
#include "picConvert/jpegStructure.h"
#include "largePictures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QListWidget>
#include <QSlider>
#include <QTemporaryDir>
#include <csignal>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sys/resource.h>

namespace {

cv::Mat readBack(const QString &path, int flags = cv::IMREAD_COLOR)
{
    return cv::imread(path.toStdString(), flags);
}

QByteArray fileHash(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

// Mean absolute difference of two 8-bit vectors of equal length.
double meanDiff(const cv::Mat &a, const cv::Mat &b)
{
    return cv::norm(a, b, cv::NORM_L1) / static_cast<double>(a.total() * a.channels());
}

// Files this process writes may not grow beyond `bytes` while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

struct TurnSetup
{
    explicit TurnSetup(const cv::Mat &picture)
    {
        w.widget<QGraphicsView>("graphicsView")->resize(200, 200);
        file = w.outFile(QStringLiteral("page.jpg"));
        original = picture;
        writePicture(file, picture);
        w.pages().scanParam().OriginalSource = QStringLiteral("platen");
        EXPECT_TRUE(w.loadScan({file}));
        w.pages().click(0);
        written = readBack(file, cv::IMREAD_UNCHANGED);
    }
    PageWindow w;
    QString file;
    cv::Mat original;
    cv::Mat written; // the page as first written, before any turn
};

// Left half red, right half blue (OpenCV's blue-green-red order).
cv::Mat halvesPicture(int width, int height)
{
    cv::Mat picture(height, width, CV_8UC3, cv::Scalar(0, 0, 255));
    picture.colRange(width / 2, width).setTo(cv::Scalar(255, 0, 0));
    return picture;
}

bool looksLike(const QColor &seen, const QColor &expected)
{
    return qAbs(seen.red() - expected.red()) < 60 && qAbs(seen.green() - expected.green()) < 60 &&
           qAbs(seen.blue() - expected.blue()) < 60;
}

} // namespace

TEST(PageRotate, LeftTurnRewritesTheFileAndTurnsTheMatrix)
{
    TurnSetup s(texturedPicture(600, 800, 3));
    auto &p = s.w.pages();
    ASSERT_NE(p.pixItem(), nullptr);
    const cv::Mat before = p.mats().first().clone();

    p.turnLeft();
    const cv::Mat turned = readBack(s.file);
    ASSERT_EQ(turned.cols, 800);
    ASSERT_EQ(turned.rows, 600);
    // The top row is the former right-hand column, read from top to bottom.
    const cv::Mat rightColumn = s.written.col(599).clone().reshape(3, 1);
    EXPECT_LT(meanDiff(turned.row(0), rightColumn), 6.0);
    ASSERT_EQ(p.mats().first().cols, 800);
    ASSERT_EQ(p.mats().first().rows, 600);
    cv::Mat expected;
    cv::rotate(before, expected, cv::ROTATE_90_COUNTERCLOCKWISE);
    EXPECT_EQ(cv::norm(p.mats().first(), expected, cv::NORM_INF), 0);
    EXPECT_EQ(p.imageSrc().size(), QSize(800, 600));
    EXPECT_EQ(cv::norm(p.curPic(), expected, cv::NORM_INF), 0);

    p.turnRight();
    const cv::Mat back = readBack(s.file);
    ASSERT_EQ(back.cols, 600);
    ASSERT_EQ(back.rows, 800);
    EXPECT_GE(psnr(back, s.written), 40.0);
    EXPECT_EQ(cv::norm(p.mats().first(), before, cv::NORM_INF), 0);
    EXPECT_TRUE(s.w.boxes().isEmpty());
}

TEST(PageRotate, TurnRefreshesTheThumbnailAndTheAttributes)
{
    const struct
    {
        const char *name;
        bool fromDisk;
        bool clockwise;
        QColor top;    // after the turn
        QColor bottom;
    } cases[] = {
        {"scanned page, left", false, false, Qt::blue, Qt::red},
        {"scanned page, right", false, true, Qt::red, Qt::blue},
        {"opened from disk, left", true, false, Qt::blue, Qt::red},
    };
    const QSize thumb(55, 70);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PageWindow w;
        auto &p = w.pages();
        w.widget<QGraphicsView>("graphicsView")->resize(200, 200);
        QTemporaryDir disk;
        const QString file = c.fromDisk ? disk.filePath(QStringLiteral("photo.jpg")) : w.outFile(QStringLiteral("page.jpg"));
        writePicture(file, halvesPicture(600, 800));
        if (c.fromDisk) {
            ASSERT_TRUE(p.openLocal(file));
        } else {
            p.scanParam().OriginalSource = QStringLiteral("platen");
            ASSERT_TRUE(w.loadScan({file}));
        }
        p.click(0);
        auto *list = w.widget<QListWidget>("listWidgetImages");
        ASSERT_EQ(list->count(), 1);
        QImage icon = list->item(0)->icon().pixmap(thumb).toImage();
        ASSERT_EQ(icon.size(), thumb);
        EXPECT_TRUE(looksLike(icon.pixelColor(10, 35), Qt::red));
        EXPECT_TRUE(looksLike(icon.pixelColor(45, 35), Qt::blue));
        EXPECT_EQ(p.attrValue(2), QStringLiteral("800"));
        EXPECT_EQ(p.attrValue(3), QStringLiteral("600"));

        if (c.clockwise)
            p.turnRight();
        else
            p.turnLeft();
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("1"));
        icon = list->item(0)->icon().pixmap(thumb).toImage();
        EXPECT_TRUE(looksLike(icon.pixelColor(27, 5), c.top)) << icon.pixelColor(27, 5).name().toStdString();
        EXPECT_TRUE(looksLike(icon.pixelColor(27, 64), c.bottom)) << icon.pixelColor(27, 64).name().toStdString();
        EXPECT_EQ(p.attrValue(2), QStringLiteral("600"));
        EXPECT_EQ(p.attrValue(3), QStringLiteral("800"));
        EXPECT_TRUE(w.boxes().isEmpty());
    }
}

// A page its Exif turns a quarter (stored 160 x 640) is listed, tabled and
// shown as viewers show it, 640 x 160 with its red corner top left; turned
// right, its file is the shown page turned right, with no orientation left
// to apply. Scanned or opened from disk alike.
TEST(PageRotate, AnExifTurnedPageIsUprightEverywhereAndTurnsAsShown)
{
    for (const bool fromDisk : {false, true}) {
        SCOPED_TRACE(fromDisk ? "opened from disk" : "scanned page");
        PageWindow w;
        auto &p = w.pages();
        w.widget<QGraphicsView>("graphicsView")->resize(200, 200);
        QTemporaryDir disk;
        const QString file = fromDisk ? disk.filePath(QStringLiteral("photo.jpg")) : w.outFile(QStringLiteral("page.jpg"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KIV_TEST_DATA "/exif6_text_page.jpg"), file));
        const cv::Mat shown = readBack(file); // OpenCV shows it upright
        ASSERT_EQ(shown.size(), cv::Size(640, 160));
        if (fromDisk) {
            ASSERT_TRUE(p.openLocal(file));
        } else {
            p.scanParam().OriginalSource = QStringLiteral("platen");
            ASSERT_TRUE(w.loadScan({file}));
        }
        p.click(0);

        EXPECT_EQ(p.attrValue(2), QStringLiteral("160"));
        EXPECT_EQ(p.attrValue(3), QStringLiteral("640"));
        // The thumbnail fills its box whatever the page's shape: the red
        // corner stands at its top left, nothing at its bottom left.
        const QImage icon = w.widget<QListWidget>("listWidgetImages")->item(0)->icon().pixmap(QSize(200, 200)).toImage();
        EXPECT_TRUE(looksLike(icon.pixelColor(1, icon.height() / 10), Qt::red));
        EXPECT_TRUE(looksLike(icon.pixelColor(1, icon.height() - 2), Qt::white));
        EXPECT_TRUE(looksLike(icon.pixelColor(icon.width() - 2, 1), Qt::white));
        cv::Mat listed;
        cv::cvtColor(p.mats().first(), listed, cv::COLOR_RGB2BGR);
        EXPECT_GE(psnr(listed, shown), 30.0);
        const QImage viewed = p.imageSrc().convertToFormat(QImage::Format_BGR888);
        ASSERT_EQ(viewed.size(), QSize(640, 160));
        EXPECT_GE(psnr(cv::Mat(160, 640, CV_8UC3, const_cast<uchar *>(viewed.constBits()), viewed.bytesPerLine()), shown),
                  30.0);

        p.turnRight();
        EXPECT_EQ(picconv::inspectJpeg(file).orientation, 1);
        cv::Mat expected;
        cv::rotate(shown, expected, cv::ROTATE_90_CLOCKWISE);
        const cv::Mat stored = readBack(file, cv::IMREAD_UNCHANGED);
        ASSERT_EQ(stored.size(), expected.size());
        EXPECT_GE(psnr(stored, expected), 30.0);
        EXPECT_EQ(p.attrValue(2), QStringLiteral("640"));
        EXPECT_EQ(p.attrValue(3), QStringLiteral("160"));
        EXPECT_TRUE(w.boxes().isEmpty());
    }
}

TEST(PageRotate, FourTurnsKeepATexturedGreyPageClose)
{
    TurnSetup s(texturedPicture(600, 800, 1));
    auto &p = s.w.pages();
    for (int i = 0; i < 4; ++i)
        p.turnLeft();
    const cv::Mat after = readBack(s.file, cv::IMREAD_UNCHANGED);
    ASSERT_EQ(after.channels(), 1);
    ASSERT_EQ(after.size(), s.written.size());
    EXPECT_GE(psnr(after, s.written), 40.0);
}

TEST(PageRotate, FailedWriteLeavesFilePageAndViewAsTheyWere)
{
    TurnSetup s(texturedPicture(600, 800, 3));
    auto &p = s.w.pages();
    p.adjustValues()[0] = QStringLiteral("70;60");
    const QByteArray hash = fileHash(s.file);
    const cv::Mat matBefore = p.mats().first().clone();
    kivPixItem *shown = p.pixItem();
    const QImage picture = p.imageSrc();
    {
        FileSizeLimit limit(1000);
        p.turnLeft();
    }
    EXPECT_EQ(fileHash(s.file), hash);
    EXPECT_EQ(cv::norm(p.mats().first(), matBefore, cv::NORM_INF), 0);
    EXPECT_EQ(p.pixItem(), shown);
    EXPECT_EQ(p.imageSrc(), picture);
    EXPECT_EQ(p.adjustValues().first(), QStringLiteral("70;60"));
    // The file and why it could not be written.
    EXPECT_EQ(s.w.boxes(), QStringList{QStringLiteral("warn|save failed: this file could not be written:\n") + s.file
                                       + QStringLiteral("\n(") + QString::fromLocal8Bit(std::strerror(EFBIG))
                                       + QLatin1Char(')')});
    // Only the page is in its folder: no temporary file was left behind.
    EXPECT_EQ(QDir(s.w.outDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.jpg"});
}

TEST(PageRotate, TurnDropsTheAdjustmentAndResetKeepsTheTurn)
{
    TurnSetup s(texturedPicture(60, 80, 3));
    auto &p = s.w.pages();
    QImage brighter(60, 80, QImage::Format_RGB888);
    brighter.fill(Qt::white);
    p.curNames()[0] = QStringLiteral("page-light-1.jpg");
    p.qImages()[0] = brighter;
    p.adjustValues()[0] = QStringLiteral("80;65");
    p.show(0);
    EXPECT_EQ(s.w.widget<QSlider>("hSliderLight")->value(), 80);

    p.turnRight();
    EXPECT_EQ(p.curNames().first(), QStringLiteral("page.jpg"));
    EXPECT_TRUE(p.qImages().first().isNull());
    EXPECT_EQ(p.adjustValues().first(), QStringLiteral("50;50"));
    EXPECT_EQ(s.w.widget<QSlider>("hSliderLight")->value(), 50);
    EXPECT_EQ(s.w.widget<QSlider>("hSliderSharpness")->value(), 50);
    EXPECT_EQ(p.imageSrc().size(), QSize(80, 60));

    p.curNames()[0] = QStringLiteral("page-light-2.jpg");
    p.adjustValues()[0] = QStringLiteral("10;10");
    p.reset();
    EXPECT_EQ(p.curNames().first(), QStringLiteral("page.jpg"));
    EXPECT_EQ(p.adjustValues().first(), QStringLiteral("50;50"));
    EXPECT_EQ(p.mats().first().cols, 80);
    EXPECT_EQ(readBack(s.file).cols, 80);
}

TEST(PageRotate, NothingShownOrNoPictureKind)
{
    PageWindow w;
    auto &p = w.pages();
    auto *light = w.widget<QSlider>("hSliderLight");
    light->setValue(20);
    p.turnLeft();
    p.reset();
    EXPECT_EQ(light->value(), 50);
    EXPECT_EQ(w.widget<QSlider>("hSliderSharpness")->value(), 50);

    // The pages of a TIFF share one file: a turn would drop the others.
    w.widget<QGraphicsView>("graphicsView")->resize(100, 100);
    const QString tiff = w.outFile(QStringLiteral("two.tif"));
    std::vector<cv::Mat> pages = {texturedPicture(30, 40, 3), texturedPicture(30, 40, 3)};
    ASSERT_TRUE(cv::imwritemulti(tiff.toStdString(), pages));
    ASSERT_TRUE(w.loadScan({tiff}));
    p.click(0);
    ASSERT_NE(p.pixItem(), nullptr);
    const QByteArray hash = fileHash(tiff);
    p.turnLeft();
    EXPECT_EQ(fileHash(tiff), hash);
    EXPECT_EQ(p.mats().first().cols, 30);
}

// A JPEG the structure rules refuse (more scans than a JPEG may hold, each
// one more walk over every block) is not decoded to be turned, though a
// decoder would read it: file, page and view stay as they were.
TEST(PageRotate, AJpegTheStructureRulesRefuseIsNotTurned)
{
    const QByteArray refused = jpegbomb::manyScans(64, 150);
    ASSERT_FALSE(QImage::fromData(refused).isNull()) << "a decoder reads it";
    for (const bool fromDisk : {false, true}) {
        SCOPED_TRACE(fromDisk ? "opened from disk" : "scanned");
        TurnSetup s(texturedPicture(64, 48, 3));
        auto &p = s.w.pages();
        QTemporaryDir disk;
        QString file = s.file;
        if (fromDisk) {
            file = disk.filePath(QStringLiteral("photo.jpg"));
            writePicture(file, texturedPicture(64, 48, 3));
            ASSERT_TRUE(p.openLocal(file));
            p.click(0);
        }
        ASSERT_NE(p.pixItem(), nullptr);
        const cv::Mat matrix = p.mats().first().clone();
        // The page's file replaced behind the window's back.
        writeFile(file, refused);

        p.turnLeft();
        p.turnRight();
        EXPECT_EQ(readFile(file), refused);
        ASSERT_EQ(p.mats().first().size(), matrix.size());
        EXPECT_EQ(cv::norm(p.mats().first(), matrix, cv::NORM_INF), 0);
        EXPECT_TRUE(s.w.boxes().isEmpty()) << s.w.boxes().join(QLatin1Char('\n')).toStdString();
    }
}

// A progressive JPEG whose decoder would hold its coefficients and the page
// beyond what a path that needs the page whole may (8640 x 8640 in 4:4:4:
// 671846400 bytes, beyond 640 MiB) is listed, reduced as the page list
// reduces it, but not turned: the user is told it is too large to read, the
// file is kept as it was.
TEST(PageRotate, APageTooLargeToReadWholeIsListedButNotTurned)
{
    PageWindow w;
    w.widget<QGraphicsView>("graphicsView")->resize(200, 200);
    const QString file = w.outFile(QStringLiteral("page.jpg"));
    const QByteArray large = jpegbomb::flatPicture(QSize(8640, 8640), 3, jpegbomb::Scans::Progressive);
    writeFile(file, large);
    auto &p = w.pages();
    p.scanParam().OriginalSource = QStringLiteral("platen");
    ASSERT_TRUE(w.loadScan({file})) << w.boxes().join(QLatin1Char('\n')).toStdString();
    p.click(0);
    ASSERT_NE(p.pixItem(), nullptr);
    ASSERT_EQ(p.mats().size(), 1);
    EXPECT_LE(p.mats().first().cols, 8640 / 2);
    EXPECT_TRUE(w.boxes().isEmpty()) << w.boxes().join(QLatin1Char('\n')).toStdString();

    p.turnLeft();
    EXPECT_EQ(readFile(file), large);
    EXPECT_EQ(w.boxes(), QStringList{QStringLiteral("warn|save failed: this picture is too large to read:\n") + file});
}

// A turned page is written as JPEG, which holds at most 65500 pixels a
// side: a page whose file is beyond it (a grey TIFF of 1 x 65501 saved over
// the page's file) is refused from its header, the user told why, the file
// kept as it was; a page of 1 x 65500 is turned.
TEST(PageRotate, APageBeyondWhatJpegHoldsIsNotTurned)
{
    for (const int side : {65500, 65501}) {
        SCOPED_TRACE(side);
        TurnSetup s(texturedPicture(64, 48, 3));
        auto &p = s.w.pages();
        ASSERT_NE(p.pixItem(), nullptr);
        ASSERT_TRUE(largepictures::writeBlankGreyStripTiff(s.file, QSize(1, side)));
        const QByteArray before = readFile(s.file);

        p.turnLeft();
        if (side == 65500) {
            EXPECT_TRUE(s.w.boxes().isEmpty()) << s.w.boxes().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(QImage(s.file).size(), QSize(65500, 1));
        } else {
            EXPECT_EQ(readFile(s.file), before);
            EXPECT_EQ(s.w.boxes(), QStringList{QStringLiteral("warn|save failed: this file could not be written:\n")
                                               + s.file
                                               + QStringLiteral("\n(65501 x 1 pixels; JPEG allows at most 65500 "
                                                                "pixels a side)")})
                << s.w.boxes().join(QLatin1Char('\n')).toStdString();
        }
    }
}
