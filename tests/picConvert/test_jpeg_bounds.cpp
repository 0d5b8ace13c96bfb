// What a JPEG's decoder keeps and does, held to the bounds from the headers:
// real 600-dpi pages whose decoder keeps every coefficient (progressive
// 4:4:4, baseline with one scan per component, A4 and A3) are read on every
// path within memory; pages at each edge (the reducing paths' and the
// whole-page paths') are read on the side within and refused beyond as too
// large to read; a small file of many refining scans is refused from its
// headers. Every peak is read from outside, in a child process.
#include "childPeak.h"
#include "convertFixtures.h"
#include "jpegBomb.h"
#include "largePictures.h"
#include "mainwindow/pageReduction.h"
#include "mainwindow/scanPages.h"
#include "picConvert/pictureReader.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using picconv::PageNeed;
using picconv::PictureReader;

namespace {
const QSize kA4(4960, 7016);
const QSize kA3(7016, 9921);

// The real pages, written once for the program (a few seconds each).
struct RealPages
{
    QTemporaryDir dir;
    QString a4Progressive;
    QString a4Separate;
    QString a3Progressive;
};

const RealPages &realPages()
{
    static std::unique_ptr<RealPages> pages;
    if (!pages) {
        pages = std::make_unique<RealPages>();
        pages->a4Progressive = pages->dir.filePath(QStringLiteral("a4_progressive.jpg"));
        pages->a4Separate = pages->dir.filePath(QStringLiteral("a4_separate.jpg"));
        pages->a3Progressive = pages->dir.filePath(QStringLiteral("a3_progressive.jpg"));
        fixtures::writeFile(pages->a4Progressive, largepictures::progressiveJpeg(kA4, true));
        fixtures::writeFile(pages->a4Separate, largepictures::separateScansJpeg(kA4));
        fixtures::writeFile(pages->a3Progressive, largepictures::progressiveJpeg(kA3, true));
    }
    return *pages;
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// A read's outcome as the child reports it.
QString outcome(const QImage &page, const PictureReader &reader)
{
    if (!page.isNull())
        return QStringLiteral("read ") + sizeText(page.size());
    return QStringLiteral("refused%1: %2").arg(reader.tooLarge() ? QStringLiteral(" as too large") : QString(),
                                               reader.refusal());
}
} // namespace

// The child: a JPEG read as one of the program's paths reads it.
TEST(JpegBoundsChild, ReadsOnAPath)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by the JpegBounds cases in a child process";
    const QStringList args = childpeak::args();
    ASSERT_EQ(args.size(), 2);
    const QString &path = args.at(0);
    const QString &file = args.at(1);
    QString line;
    if (path == QLatin1String("list")) {
        // The page list: headers first, the factor from the listed sizes.
        kivpages::ScanPages pages({file}, false);
        ASSERT_TRUE(pages.open());
        const int factor = kivpages::listedReduction(1, pages.shownSizes(), true);
        const cv::Mat page = pages.read(0, factor);
        line = page.empty() ? QStringLiteral("refused") : QStringLiteral("read %1 x %2").arg(page.cols).arg(page.rows);
    } else if (path == QLatin1String("open")) {
        // Opening from disk: the listed matrix, then the viewer's picture.
        PictureReader reader(file);
        reader.setPageNeed(PageNeed::Reduced);
        ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
        const int factor = reader.readFactor(0, kivpages::listedReduction(1, {reader.pageSize(0)}, true));
        const cv::Mat matrix = reader.readMatrix(0, factor, PictureReader::Matrix::Colour);
        const QImage shown =
            reader.readImage(0, picconv::reductionToFit(reader.pageSize(0), kivpages::kMaxShownPixels));
        line = matrix.empty() || shown.isNull() ? outcome(QImage(), reader)
                                                : QStringLiteral("read %1 x %2").arg(matrix.cols).arg(matrix.rows);
    } else if (path == QLatin1String("viewer")) {
        const QImage page = kivpages::readShownPage(file, 0);
        line = page.isNull() ? QStringLiteral("refused") : QStringLiteral("read ") + sizeText(page.size());
    } else if (path == QLatin1String("whole") || path == QLatin1String("turn")) {
        // A path that needs the page whole; a turn keeps the page turned
        // besides it.
        PictureReader reader(file);
        ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
        QImage page = reader.readImage(0);
        if (path == QLatin1String("turn") && !page.isNull())
            page = page.transformed(QTransform().rotate(90));
        line = outcome(page, reader);
    }
    childpeak::report(line);
    childpeak::reportPeak();
}

namespace {
struct OnAPath
{
    const char *path;
    const char *outcome;
    double maxMiB;
};

void expectOnPaths(const QString &file, std::initializer_list<OnAPath> paths)
{
    for (const OnAPath &c : paths) {
        SCOPED_TRACE(c.path);
        // A hang guard only.
        const childpeak::Run run = childpeak::run(QStringLiteral("JpegBoundsChild.ReadsOnAPath"),
                                                  {QString::fromLatin1(c.path), file}, 300000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_EQ(run.lines.size(), 1);
        EXPECT_TRUE(run.lines.first().startsWith(QString::fromUtf8(c.outcome))) << run.lines.first().toStdString();
        std::printf("%s %s: peak %.0f MiB\n", qPrintable(QFileInfo(file).fileName()), c.path, run.peakMiB);
#ifndef __SANITIZE_ADDRESS__
        EXPECT_GT(run.peakMiB, 0);
        EXPECT_LT(run.peakMiB, c.maxMiB);
#endif
    }
}
// Refused when opened, on every path, as too large to read.
void expectRefusedWhenOpened(const QString &file, const QString &refusal)
{
    for (const PageNeed need : {PageNeed::Reduced, PageNeed::Whole}) {
        PictureReader reader(file);
        reader.setPageNeed(need);
        EXPECT_FALSE(reader.open());
        EXPECT_TRUE(reader.tooLarge());
        EXPECT_EQ(reader.refusal(), refusal);
    }
}
} // namespace

// An A4 page of text at 600 dpi whose decoder keeps every coefficient (199
// MiB in 4:4:4), progressive or baseline with one scan per component: listed
// and opened whole under 600 MB, read whole and turned under 1.2 GB.
TEST(JpegBounds, A4PagesThatKeepTheirCoefficientsAreReadOnEveryPath)
{
    for (const QString &file : {realPages().a4Progressive, realPages().a4Separate}) {
        SCOPED_TRACE(file.toStdString());
        expectOnPaths(file, {{"list", "read 4960 x 7016", 600},
                             {"open", "read 4960 x 7016", 600},
                             {"viewer", "read 4960 x 7016", 600},
                             {"whole", "read 4960 x 7016", 1200},
                             {"turn", "read 7016 x 4960", 1200}});
    }
}

// An A3 page at 600 dpi, progressive 4:4:4 (399 MiB of coefficients): read
// whole and turned under 1.2 GB; listed and opened reduced, the reader
// reducing it further than the listed budget asks, under 600 MB.
TEST(JpegBounds, A3ProgressivePageIsReadWholeAndListedReduced)
{
    const QString file = realPages().a3Progressive;
    PictureReader reader(file);
    reader.setPageNeed(PageNeed::Reduced);
    ASSERT_TRUE(reader.open()) << reader.refusal().toStdString();
    // Halved (as the listed budget asks) it would hold 448.4 MiB.
    EXPECT_EQ(reader.readFactor(0, 2), 3);
    EXPECT_EQ(reader.readFactor(0, 5), 5);
    expectOnPaths(file, {{"list", "read 2338 x 3307", 600},
                         {"open", "read 2338 x 3307", 600},
                         {"whole", "read 7016 x 9921", 1200},
                         {"turn", "read 9921 x 7016", 1200}});
}

// The reducing paths' edge: what the header check accepts is what its
// decoder's coefficients and the page at libjpeg's largest reduction (1/8)
// hold within 448 MiB (469762048 bytes). Flat pictures just within are read
// by the reducing paths, reduced by 8, and refused as too large to read by
// a path that needs them whole; a block more a side (4:4:4) is refused when
// opened.
// The 4:2:0 ones are at an edge where the luma blocks rounded up to the
// sampling factors (an odd number of block rows, 1595, held as 1596) decide.
TEST(JpegBounds, TheHeaderCheckAcceptsWhatEveryReducingPathReads)
{
    using jpegbomb::Scans;
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QSize size;
        Scans scans;
        bool halvedChroma;
        qint64 heldBeyond; // coefficients and the page reduced by 8 a little larger
    } cases[] = {
        // 384 bytes of coefficients and 3 of the page for every block.
        {"4:4:4 progressive", QSize(8808, 8808), Scans::Progressive, false, qint64(387) * 1102 * 1102},
        {"4:4:4 separate scans", QSize(8808, 8808), Scans::Separate, false, qint64(387) * 1102 * 1102},
        // Luma 1510 x 1596 blocks, chroma 755 x 798 each, the page 1510 x 1595.
        {"4:2:0 progressive", QSize(12080, 12752), Scans::Progressive, true,
         128 * (qint64(1510) * 1596 + 2 * 755 * 798) + 3 * 1510 * 1595},
        {"4:2:0 separate scans", QSize(12080, 12752), Scans::Separate, true,
         128 * (qint64(1510) * 1596 + 2 * 755 * 798) + 3 * 1510 * 1595},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString within = dir.filePath(QStringLiteral("within.jpg"));
        fixtures::writeFile(within, jpegbomb::flatPicture(c.size, 3, c.scans, 1, c.halvedChroma));
        const QSize reduced(c.size.width() / 8, c.size.height() / 8);
        const QString read = QStringLiteral("read ") + sizeText(reduced);
        expectOnPaths(within, {{"list", qPrintable(read), 600},
                               {"open", qPrintable(read), 600},
                               {"viewer", qPrintable(read), 600},
                               {"whole", "refused as too large: too large to read: its JPEG decoder would hold", 600}});

        // A block more a side (for 4:2:0, the 8 rows that make the luma
        // rows rounded up to the next pair, whose count without the
        // rounding, 469744390 bytes, would pass).
        const QString beyond = dir.filePath(QStringLiteral("beyond.jpg"));
        const QSize more = c.halvedChroma ? QSize(12080, 12760) : QSize(8816, 8816);
        fixtures::writeFile(beyond, jpegbomb::flatPicture(more, 3, c.scans, 1, c.halvedChroma));
        expectRefusedWhenOpened(beyond, QStringLiteral("too large to read: its JPEG decoder would hold %1 bytes of "
                                                       "it even with the page reduced by 8, beyond 469762048")
                                            .arg(c.heldBeyond));
    }
}

// The whole-page paths' edge: coefficients and the page at full size within
// 640 MiB (671088640 bytes). A flat 4:4:4 progressive page just within is
// read whole; 8 pixels more a side are refused as too large to read before
// anything is decoded, and read reduced by the reducing paths.
TEST(JpegBounds, WholePagePathsReadUpToTheirEdge)
{
    QTemporaryDir dir;
    const QString within = dir.filePath(QStringLiteral("within.jpg"));
    fixtures::writeFile(within, jpegbomb::flatPicture(QSize(8632, 8632), 3, jpegbomb::Scans::Progressive));
    expectOnPaths(within, {{"whole", "read 8632 x 8632", 1200}});

    const QString beyond = dir.filePath(QStringLiteral("beyond.jpg"));
    fixtures::writeFile(beyond, jpegbomb::flatPicture(QSize(8640, 8640), 3, jpegbomb::Scans::Progressive));
    // 1080 x 1080 blocks of 384 bytes, the page at 3 bytes a pixel.
    const qint64 held = qint64(384) * 1080 * 1080 + qint64(3) * 8640 * 8640;
    expectOnPaths(beyond, {{"whole",
                            qPrintable(QStringLiteral("refused as too large: too large to read: its JPEG decoder "
                                                      "would hold %1 bytes of it with the page, beyond 671088640")
                                           .arg(held)),
                            300},
                           {"list", "read 2160 x 2160", 600}});
}

// A 137 KB file of 100 progressive scans of 8000 x 8000 grey, each refining
// every AC coefficient of every block (6.2 G coefficient visits, a minute of
// decoding): refused from its headers on every path, naming what its scans
// cost, and stopped as it is read when it was saved over a page after that
// page was judged; such files at the edge of the bound are read on one
// side and refused on the other. The same file of 100 first scans, which
// libjpeg skips through a block at a time, is read.
TEST(JpegBounds, ManyRefiningScansAreRefusedFromTheHeaders)
{
    QTemporaryDir dir;
    const QString refining = dir.filePath(QStringLiteral("refining.jpg"));
    fixtures::writeFile(refining, jpegbomb::refiningScans(8000, 100));
    EXPECT_LT(QFileInfo(refining).size(), 140000);
    // One visit a block for the DC scan, 63 for each of the 99 others.
    expectRefusedWhenOpened(refining, QStringLiteral("too large to read: its scans would cost %1 coefficient visits, "
                                                     "beyond 570299068")
                                          .arg(qint64(1000) * 1000 * (1 + 99 * 63)));
    // At the edge of the bound (570299068 visits): 302 x 302 blocks are
    // read, 304 x 304 refused.
    const QString within = dir.filePath(QStringLiteral("within.jpg"));
    fixtures::writeFile(within, jpegbomb::refiningScans(2416, 100));
    expectOnPaths(within, {{"whole", "read 2416 x 2416", 600}});
    const QString beyond = dir.filePath(QStringLiteral("beyond.jpg"));
    fixtures::writeFile(beyond, jpegbomb::refiningScans(2432, 100));
    expectRefusedWhenOpened(beyond, QStringLiteral("too large to read: its scans would cost %1 coefficient visits, "
                                                   "beyond 570299068")
                                        .arg(qint64(304) * 304 * (1 + 99 * 63)));

    const QString first = dir.filePath(QStringLiteral("first.jpg"));
    fixtures::writeFile(first, jpegbomb::manyScans(8000, 99));
    expectOnPaths(first, {{"list", "read 4000 x 4000", 600}, {"whole", "read 8000 x 8000", 600}});

    // Saved over the page after it was judged: libjpeg's reading counts the
    // scans' work too and stops it.
    const QString page = dir.filePath(QStringLiteral("page.jpg"));
    fixtures::writeFile(page, jpegbomb::flatPicture(QSize(8000, 8000), 1, jpegbomb::Scans::Interleaved));
    const childpeak::Run run =
        childpeak::run(QStringLiteral("JpegDecodeChild.ReadsReduced"), {page, QStringLiteral("1"), refining}, 300000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("refused: it does not decode: too large to read: its scans "
                                                    "cost more coefficient visits than a page needs")});
}
