// Small files that claim huge pages, delivered by the simulated device as a
// scan's result and opened from disk: the page list shows them reduced or
// refuses them with the box of an unreadable file, and what that costs is
// read from outside, as the peak of a child process that runs the window.
#include "scanWindowFixture.h"

#include "childPeak.h"
#include "convertFixtures.h"
#include "jpegBomb.h"
#include "largePictures.h"
#include "shippedStartup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QListWidget>
#include <QRegularExpression>

#include <functional>

using namespace kivsim;
using Access = MainWindowScanTestAccess;

namespace {
// The whole program's peak, window and all, while it lists or refuses the
// file: a page list that held the pages at full size would need gigabytes.
constexpr double kMaxPeakMiB = 300;
// What listing a picture and then opening it from disk may cost the whole
// program at most: 600 MB.
constexpr double kListAndOpenMiB = 600e6 / (1 << 20);
// A hang guard only: a 300-Mpixel page decoded four times (listed, shown,
// opened, shown) takes minutes on a loaded machine.
constexpr int kChildTimeoutMs = 900000;

// A 1 MB PNG of 32000 x 32000 grey: a gigapixel, beyond the page cap.
const QSize kGigapixel(32000, 32000);
// A blank bilevel page of 300 Mpixel, as 20 pages sharing one G4 strip
// (about 3 KB), and as 10,000 such pages (refused from the headers).
const QSize kBilevelPage(17320, 17320);

// The device serves the file from disk, so that the child holds none of it.
SimScanScript oneFileScript(const QString &name, const QString &path)
{
    SimScanScript s;
    s.taskId = QStringLiteral("task-hostile");
    s.steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("FINISHED", -1)};
    s.files.append(SimServedFile::fromPath(path, name));
    return s;
}
} // namespace

// The child: one scan of the window against the device, which delivers the
// file named in the first argument under the name in the second, in the
// format of the third; with a fourth argument the file (or the one named in
// a fifth, when not empty) is then also opened from disk under that name. It
// reports the boxes, the pages listed and the peak of each step.
class HostileSizeChild : public ScanWindowFixture
{
};

TEST_F(HostileSizeChild, ScanAndOpen)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by the HostileSize cases in a child process";
    const QStringList args = childpeak::args();
    ASSERT_GE(args.size(), 3);
    ASSERT_GT(QFileInfo(args.at(0)).size(), 0);
    // The configuration a user gets, which shows the first page at once.
    window.reset();
    QTemporaryDir appDir;
    ASSERT_TRUE(startWithShippedConfig(appDir.path()));
    window = std::make_unique<MainWindow>();
    ASSERT_TRUE(window->init(kDevice));
    Access::outPutPath(*window) = out.path();
    plainJpegRecord(record());
    record().FileFormat = args.at(2);
    const stMainUiLanguageShow &texts = Access::texts(*window);
    childpeak::report(QStringLiteral("texts ") + texts.strWarn + QLatin1Char('|') + texts.strOpenFailNotSupport
                      + QLatin1Char('|') + texts.strOpenPicFail + QLatin1Char('|') + texts.strPicTooLarge);
    device->setScanScript(oneFileScript(args.at(1), args.at(0)));
    Access::clickScan(*window);
    childpeak::report(QStringLiteral("pages %1").arg(child<QListWidget>("listWidgetImages")->count()));
    const QGraphicsScene *scene = child<QGraphicsView>("graphicsView")->scene();
    const QRectF shown = scene && !scene->items().isEmpty() ? scene->items().first()->boundingRect() : QRectF();
    if (!shown.isEmpty())
        childpeak::report(QStringLiteral("shown %1 x %2").arg(shown.width()).arg(shown.height()));
    for (const QString &box : boxes->seen)
        childpeak::report(QStringLiteral("box ") + box);
    childpeak::reportStepPeak(QStringLiteral("list"));
    if (args.size() > 3) {
        boxes->seen.clear();
        const QString opened = out.filePath(args.at(3));
        const QString from = args.value(4);
        ASSERT_TRUE(QFile::copy(from.isEmpty() ? args.at(0) : from, opened));
        const bool openedOk = Access::openFromDisk(*window, opened);
        childpeak::report(QStringLiteral("opened %1").arg(openedOk));
        for (const QString &box : boxes->seen)
            childpeak::report(QStringLiteral("box ") + box);
        childpeak::reportStepPeak(QStringLiteral("open"));
    }
    childpeak::reportPeak();
}

class HostileSize : public ::testing::Test
{
protected:
    childpeak::Run scan(const QString &file, const QString &deliveredAs, const QString &format,
                        const QString &openedAs = QString(), const QString &openedFrom = QString())
    {
        QStringList args{file, deliveredAs, format};
        if (!openedAs.isEmpty())
            args << openedAs;
        if (!openedFrom.isEmpty())
            args << openedFrom;
        return childpeak::run(QStringLiteral("HostileSizeChild.ScanAndOpen"), args, kChildTimeoutMs);
    }

    // The window's texts the child reported first (the shipped configuration
    // speaks Chinese): warning title, "does not open or is not supported",
    // "picture does not open".
    static QStringList textsOf(childpeak::Run &run)
    {
        if (run.lines.isEmpty() || !run.lines.first().startsWith(QLatin1String("texts ")))
            return {};
        return run.lines.takeFirst().mid(6).split(QLatin1Char('|'));
    }

    static void expectWithinPeak(const childpeak::Run &run, double maxMiB = kMaxPeakMiB)
    {
#ifdef __SANITIZE_ADDRESS__
        Q_UNUSED(maxMiB);
        std::printf("peak %.0f MiB (not bounded under the sanitizer)\n", run.peakMiB);
#else
        EXPECT_GT(run.peakMiB, 0);
        EXPECT_LT(run.peakMiB, maxMiB);
        std::printf("peak %.0f MiB (list %.0f, open %.0f), %.1f s\n", run.peakMiB, run.stepMiB.value("list"),
                    run.stepMiB.value("open"), run.seconds);
#endif
    }

    QTemporaryDir dir;
};

// A PNG whose content says 32000 x 32000 is refused from its header whatever
// its name, as too large to read: delivered as "page_1.jpg" and opened from
// disk as a ".png", each with the box of a picture too large to read.
TEST_F(HostileSize, AGigapixelPngIsRefusedDeliveredAsJpegAndOpenedFromDisk)
{
    const QString png = dir.filePath(QStringLiteral("gigapixel.png"));
    ASSERT_TRUE(largepictures::writeGreyPng(png, kGigapixel, 255));
    childpeak::Run run =
        scan(png, QStringLiteral("page_1.jpg"), QStringLiteral("jpeg"), QStringLiteral("gigapixel.png"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
    const QStringList t = textsOf(run);
    ASSERT_EQ(t.size(), 4);
    ASSERT_EQ(run.lines.size(), 4) << run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.lines.at(0), QStringLiteral("pages 0"));
    // The file's path follows on the box's next line.
    EXPECT_EQ(run.lines.at(1), QStringLiteral("box %1|%2:").arg(t[0], t[3]));
    EXPECT_EQ(run.lines.at(2), QStringLiteral("opened 0"));
    EXPECT_EQ(run.lines.at(3), QStringLiteral("box %1|%2:").arg(t[0], t[3]));
    expectWithinPeak(run);
}

// Twenty blank 300-Mpixel pages sharing one G4 strip are listed, each
// reduced as it is decoded; ten thousand are refused from their headers.
TEST_F(HostileSize, BlankGiantBilevelPagesAreListedReducedOrRefused)
{
    const struct
    {
        int pages;
        const char *outcome;
        const char *shown;
    } cases[] = {{20, "pages 20", "shown 5773 x 5773"}, {10000, "pages 0", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pages);
        const QString tiff = dir.filePath(QStringLiteral("blank%1.tif").arg(c.pages));
        ASSERT_FALSE(fixtures::writeSharedStripG4Tiff(tiff, kBilevelPage, c.pages).isEmpty());
        childpeak::Run run = scan(tiff, QStringLiteral("page_1.tif"), QStringLiteral("tiff"));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
        const QStringList t = textsOf(run);
        ASSERT_EQ(t.size(), 4);
        ASSERT_FALSE(run.lines.isEmpty());
        EXPECT_EQ(run.lines.first(), QString::fromLatin1(c.outcome)) << run.lines.join(QLatin1Char('\n')).toStdString();
        // The first page is shown, reduced to what the viewer shows at most.
        const QStringList rest = run.lines.mid(1);
        if (c.shown)
            EXPECT_EQ(rest, QStringList{QString::fromLatin1(c.shown)});
        else
            EXPECT_EQ(rest, QStringList{QStringLiteral("box %1|%2").arg(t[0], t[1])});
        expectWithinPeak(run);
    }
}

namespace {
struct CostlyPicture
{
    const char *file;
    std::function<bool(const QString &)> write;
    bool listed;
    double maxMiB;
    bool tooLarge = false; // refused as too large to read
};

const QSize kCostlyPage(17320, 17320);

const CostlyPicture kCostlyPictures[] = {
    {"text.png", [](const QString &p) { return largepictures::writeTextChunkPng(p, 999, false); }, true, 300},
    {"itext.png", [](const QString &p) { return largepictures::writeTextChunkPng(p, 999, true); }, true, 300},
    {"deep.png", [](const QString &p) { return largepictures::writeDeepRgbaPng(p, kCostlyPage); }, true,
     kListAndOpenMiB},
    {"tiny.webp", [](const QString &p) { return largepictures::writeTinyLosslessWebp(p, QSize(16383, 16383)); },
     false, kListAndOpenMiB, true},
    {"metadata.webp",
     [](const QString &p) { return largepictures::writeLossyWebpWithMetadata(p, QSize(3000, 3000), qint64(240) << 20); },
     false, kListAndOpenMiB, true},
    {"bilevel.png", [](const QString &p) { return largepictures::writeBilevelPng(p, kCostlyPage); }, true,
     kListAndOpenMiB},
    {"palette.png", [](const QString &p) { return largepictures::writePalettePng(p, kCostlyPage); }, true,
     kListAndOpenMiB},
    {"arith.jpg",
     [](const QString &p) {
         return QFile::copy(QStringLiteral(KIV_TEST_DATA "/flat_17320_arithmetic_progressive.jpg"), p);
     },
     false, kListAndOpenMiB, true},
    {"cmyk.jpg",
     [](const QString &p) {
         fixtures::writeFile(p, jpegbomb::flatPicture(kCostlyPage, 4, jpegbomb::Scans::Progressive));
         return QFileInfo(p).size() > 0;
     },
     false, kListAndOpenMiB, true},
    {"separate.jpg",
     [](const QString &p) {
         fixtures::writeFile(p, jpegbomb::flatPicture(kCostlyPage, 3, jpegbomb::Scans::Separate));
         return QFileInfo(p).size() > 0;
     },
     false, kListAndOpenMiB, true},
    {"segments.jpg",
     [](const QString &p) {
         fixtures::writeFile(p, jpegbomb::manySegments(100000));
         return QFileInfo(p).size() > 0;
     },
     false, kListAndOpenMiB},
    {"arith_strip.tif",
     [](const QString &p) {
         return largepictures::writeJpegStripTiff(
             p, fixtures::readFile(QStringLiteral(KIV_TEST_DATA "/flat_17320_arithmetic_progressive.jpg")), kCostlyPage,
             3);
     },
     false, kListAndOpenMiB},
    {"huffman_strip.tif",
     [](const QString &p) {
         return largepictures::writeJpegStripTiff(
             p, jpegbomb::flatPicture(kCostlyPage, 3, jpegbomb::Scans::Progressive), kCostlyPage, 3);
     },
     false, kListAndOpenMiB, true},
    {"scan_strips.tif",
     [](const QString &p) { return largepictures::writeJpegTiff(p, QSize(4960, 7016), true, 64); }, true,
     kListAndOpenMiB},
};

} // namespace

// Small files whose pages cost a decoder gigabytes, delivered as
// "page_0001.jpg" and opened from disk: a PNG of 999 text chunks of 8 MB
// each (zTXt, and its iTXt twin) is listed with its text ignored; a 16-bit
// RGBA PNG, a 1-bit and a palette PNG of 17320 x 17320 are listed reduced as
// their rows are decoded; a 30-byte lossless WebP of 16383 x 16383, which
// libwebp would hold whole as 1 GB, is refused from its header, and so are
// JPEGs of 17320 x 17320 whose coefficients libjpeg would keep whole (1.8
// to 2.4 GB: a 364-byte arithmetic-coded progressive one, a progressive
// CMYK one, one whose components come in separate scans) and a JPEG of
// 100,000 COM segments; a lossy WebP after 240 MB of
// metadata, which libwebp is handed whole, is refused with its page; so are
// the arithmetic-coded JPEG and a 1.7 MB Huffman-coded progressive JPEG of
// the same size as the one strip of a TIFF page (compression 7), while a
// colour A4 page at 600 dpi in baseline JPEG strips, as devices write it,
// is listed. The program stays alive within its bound, read from outside.
// How long each takes is kiv-hostilebench's to measure.
class CostlyPictures : public HostileSize, public ::testing::WithParamInterface<CostlyPicture>
{
};

TEST_P(CostlyPictures, AreListedWithinMemory)
{
    const CostlyPicture &c = GetParam();
    const QString file = dir.filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(c.write(file));
    childpeak::Run run = scan(file, QStringLiteral("page_0001.jpg"), QStringLiteral("jpeg"),
                              QStringLiteral("opened_") + QString::fromLatin1(c.file));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
    const QStringList t = textsOf(run);
    ASSERT_EQ(t.size(), 4);
    ASSERT_FALSE(run.lines.isEmpty());
    EXPECT_EQ(run.lines.first(), c.listed ? QStringLiteral("pages 1") : QStringLiteral("pages 0"))
        << run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.lines.contains(c.listed ? QStringLiteral("opened 1") : QStringLiteral("opened 0")))
        << run.lines.join(QLatin1Char('\n')).toStdString();
    if (!c.listed) {
        // A picture too large to read names its file on the box's next line.
        EXPECT_EQ(run.lines.last(), c.tooLarge ? QStringLiteral("box %1|%2:").arg(t[0], t[3])
                                               : QStringLiteral("box %1|%2").arg(t[0], t[2]));
    }
    expectWithinPeak(run, c.maxMiB);
}

INSTANTIATE_TEST_SUITE_P(HostileSize, CostlyPictures, ::testing::ValuesIn(kCostlyPictures),
                         [](const ::testing::TestParamInfo<CostlyPicture> &info) {
                             std::string name = info.param.file;
                             for (char &ch : name) {
                                 if (ch == '.')
                                     ch = '_';
                             }
                             return name;
                         });

// Pages that only decode whole (an interlaced PNG, a 32-bit BMP, a PPM of
// 16-bit samples), just within the whole-decode bound: the decoder's
// picture and the page together take the bound. Delivered as
// "page_0001.jpg" and opened from disk, each is listed and opened, the whole
// program under 600 MB, read from outside.
TEST_F(HostileSize, WholeDecodesJustWithinTheirBoundAreListedWithinMemory)
{
    // Squares a little within the largest whose decode, at these bytes a
    // pixel (the decoder's picture and the page), stays within 256 MiB:
    // 5792 a side at 8 bytes (4 + 4), 6192 at 7 (4 + 3).
    const QSize eightBytes(5776, 5776);
    const QSize sevenBytes(6176, 6176);
    const auto at = [this](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    const struct
    {
        const char *file;
        std::function<bool(const QString &)> write;
    } cases[] = {
        {"interlaced.png", [&](const QString &path) {
             return largepictures::writeInterlacedRgbaPng(path, eightBytes);
         }},
        {"colour.bmp", [&](const QString &path) { return largepictures::writeBmp32(path, sevenBytes); }},
        {"deep.ppm", [&](const QString &path) { return largepictures::writePpm16(path, sevenBytes); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(c.write(at(c.file)));
        childpeak::Run run = scan(at(c.file), QStringLiteral("page_0001.jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("opened_") + QString::fromLatin1(c.file));
        QFile::remove(at(c.file));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(textsOf(run).size(), 4);
        ASSERT_FALSE(run.lines.isEmpty());
        EXPECT_EQ(run.lines.first(), QStringLiteral("pages 1")) << run.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(run.lines.contains(QStringLiteral("opened 1"))) << run.lines.join(QLatin1Char('\n')).toStdString();
        expectWithinPeak(run, kListAndOpenMiB);
    }
}

// The pages that cost most to list and then open from disk: four bytes a
// pixel as the viewer holds them (a PNG with transparency, a colour JPEG as
// Qt decodes it), decoded a row at a time, at the largest size the page
// list holds whole and the largest the viewer shows whole, and the 53
// Mpixel PNG that once cost 627 MB. Each is delivered as "page_0001.jpg"
// (the first page shown at once) and opened from disk while the scan's page
// is still listed; the largest page the viewer shows is also opened over the
// fullest page list. Each is listed, shown at its own size and opened, the
// whole program under 600 MB at each step, read from outside.
namespace {
// The costliest pages by file name: their size and how they are written.
struct CostliestPage
{
    const char *file;
    QSize page;
    std::function<bool(const QString &, QSize)> write;
};

const CostliestPage kCostliestPages[] = {
    {"rgba53.png", QSize(7280, 7280), largepictures::writeRgbaPng},
    // The largest square the page list holds whole as BGR (128 MiB), and the
    // largest the viewer shows whole (72 Mpixel).
    {"rgbaListedWhole.png", QSize(6688, 6688), largepictures::writeRgbaPng},
    {"rgbaShownWhole.png", QSize(8485, 8485), largepictures::writeRgbaPng},
    {"colourShownWhole.jpg", QSize(8485, 8485), largepictures::writeColourJpeg},
};

const CostliestPage &costliestPage(const char *file)
{
    for (const CostliestPage &page : kCostliestPages) {
        if (qstrcmp(page.file, file) == 0)
            return page;
    }
    return kCostliestPages[0];
}

struct ListedThenOpened
{
    const char *name;
    const char *listed;
    const char *opened;
};

const ListedThenOpened kListedThenOpened[] = {
    {"Rgba53", "rgba53.png", "rgba53.png"},
    {"RgbaListedWhole", "rgbaListedWhole.png", "rgbaListedWhole.png"},
    {"RgbaShownWhole", "rgbaShownWhole.png", "rgbaShownWhole.png"},
    {"ColourShownWhole", "colourShownWhole.jpg", "colourShownWhole.jpg"},
    {"RgbaShownWholeOverAFullList", "rgbaListedWhole.png", "rgbaShownWhole.png"},
    {"ColourShownWholeOverAFullList", "rgbaListedWhole.png", "colourShownWhole.jpg"},
};
} // namespace

class CostliestPages : public HostileSize, public ::testing::WithParamInterface<ListedThenOpened>
{
};

TEST_P(CostliestPages, AreListedAndOpenedWithinMemory)
{
    const ListedThenOpened &c = GetParam();
    const CostliestPage &listed = costliestPage(c.listed);
    const CostliestPage &opened = costliestPage(c.opened);
    const QString listedPath = dir.filePath(QString::fromLatin1(listed.file));
    const QString openedPath = dir.filePath(QString::fromLatin1(opened.file));
    ASSERT_TRUE(listed.write(listedPath, listed.page));
    if (openedPath != listedPath) {
        ASSERT_TRUE(opened.write(openedPath, opened.page));
    }
    childpeak::Run run = scan(listedPath, QStringLiteral("page_0001.jpg"), QStringLiteral("jpeg"),
                              QStringLiteral("opened_") + QString::fromLatin1(opened.file), openedPath);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(textsOf(run).size(), 4);
    const QStringList expected{QStringLiteral("pages 1"),
                               QStringLiteral("shown %1 x %2").arg(listed.page.width()).arg(listed.page.height()),
                               QStringLiteral("opened 1")};
    EXPECT_EQ(run.lines, expected);
    EXPECT_EQ(run.stepMiB.keys(), QStringList({"list", "open"}));
    expectWithinPeak(run, kListAndOpenMiB);
}

INSTANTIATE_TEST_SUITE_P(HostileSize, CostliestPages, ::testing::ValuesIn(kListedThenOpened),
                         [](const ::testing::TestParamInfo<ListedThenOpened> &info) { return info.param.name; });

// The viewer shares the listed page's pixels. Showing the first page of a
// scan, a half-transparent page of 6688 x 6688 (the largest the page list
// holds whole), holds its listed matrix (BGR, 128 MiB) and the viewer's
// picture read from its file (four bytes a pixel, 171 MiB) beyond what the
// window holds listing a page of 64 x 64, read from outside; a second copy
// of the listed page would add 128 MiB.
TEST_F(HostileSize, AShownPageIsHeldOnceBesideItsPicture)
{
    double listMiB[2] = {0, 0};
    const QSize sizes[2] = {QSize(64, 64), QSize(6688, 6688)};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sizes[i].width());
        const QString path = dir.filePath(QStringLiteral("page_%1.png").arg(i));
        ASSERT_TRUE(largepictures::writeRgbaPng(path, sizes[i]));
        childpeak::Run run = scan(path, QStringLiteral("page_0001.jpg"), QStringLiteral("jpeg"));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(textsOf(run).size(), 4);
        EXPECT_EQ(run.lines,
                  QStringList({QStringLiteral("pages 1"), QStringLiteral("shown %1 x %1").arg(sizes[i].width())}));
        listMiB[i] = run.stepMiB.value(QStringLiteral("list"));
    }
    std::printf("listed and shown: 64 x 64 %.0f MiB, 6688 x 6688 %.0f MiB\n", listMiB[0], listMiB[1]);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_GT(listMiB[0], 0);
    EXPECT_LT(listMiB[1] - listMiB[0], 128 + 171 + 40);
#endif
}
