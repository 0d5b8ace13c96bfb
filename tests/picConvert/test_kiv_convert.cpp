// kiv-convert run as a separate process: its JSON result, and read-only
// folders as a user without root's rights.
#include "childPeak.h"
#include "convertFixtures.h"
#include "jpegBomb.h"
#include "largePictures.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace fixtures;

namespace {
const QString kTool = QStringLiteral(KIV_CONVERT_EXE);

struct ToolRun
{
    int exitCode = -1;
    QJsonObject json;
    QString errors;
};

ToolRun runTool(const QStringList &args, bool asOtherUser = false)
{
    QString program = kTool;
    QStringList all = args;
    if (asOtherUser && geteuid() == 0) {
        // nobody: read-only folders are read-only for it.
        program = QStringLiteral("setpriv");
        all = QStringList({"--reuid=65534", "--regid=65534", "--clear-groups", "--", kTool}) + args;
    }
    ToolRun result;
    const QString out = run(program, all, &result.exitCode, &result.errors);
    result.json = QJsonDocument::fromJson(out.toUtf8()).object();
    return result;
}

QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list.append(item.toString());
    return list;
}

int boxLines(const QString &errors, const QString &text)
{
    return errors.count(QStringLiteral("box: write File|") + text);
}
} // namespace

TEST(KivConvert, PrintsResultOutAndDst)
{
    QTemporaryDir dir;
    const QString tif = writeTiff(dir.filePath("scan.tif"), QVector<QSize>(2, QSize(30, 40)), {Qt::red, Qt::blue});
    ToolRun r = runTool({"tiff2jpg", tif});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.json.value("result").toBool());
    EXPECT_EQ(strings(r.json.value("out")), QStringList({dir.filePath("scan_1.jpg"), dir.filePath("scan_2.jpg")}));
    EXPECT_EQ(r.json.value("dst").toString(), "");

    r = runTool({"pdf", "--size", "legal", dir.filePath("scan_1.jpg"), dir.filePath("scan_2.jpg")});
    EXPECT_TRUE(r.json.value("result").toBool());
    EXPECT_EQ(r.json.value("dst").toString(), dir.filePath("scan_1.pdf"));
    EXPECT_EQ(pdfPageSizes(dir.filePath("scan_1.pdf")), QVector<QSizeF>(2, QSizeF(612, 1008)));

    r = runTool({"page", "--index", "1", "--save", dir.filePath("page.png"), tif});
    EXPECT_TRUE(r.json.value("result").toBool());
    EXPECT_TRUE(near(QImage(dir.filePath("page.png")).pixelColor(5, 5), Qt::blue));

    r = runTool({"tiffscale", "--factor", "3", tif});
    EXPECT_TRUE(r.json.value("result").toBool());
    EXPECT_EQ(QImage(tif).size(), QSize(90, 120));

    r = runTool({"pdfscale", "--factor", "2", tif});
    EXPECT_TRUE(r.json.value("result").toBool());
    EXPECT_EQ(r.json.value("dst").toString(), dir.filePath("scan.pdf"));

    r = runTool({"jpegscale", dir.filePath("missing.jpg")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.json.value("result").toBool());

    EXPECT_EQ(runTool({"rotate", tif}).exitCode, 2);
    EXPECT_EQ(runTool({"pdf", "--factor"}).exitCode, 2);
}

// Where memory runs out while a page is decoded for a PDF (the test switch
// makes the decode throw as an allocation would), kiv-convert says so rather
// than that the picture does not read; it fails and leaves no document.
TEST(KivConvert, MemoryThatRanOutIsNamed)
{
    QTemporaryDir dir;
    const QString page = dir.filePath("page_1.jpg");
    ASSERT_TRUE(largepictures::writeGreyPng(page, QSize(300, 400), 120));
    qputenv("KIV_TEST_ALLOC_FAIL", "pdfjoin");
    const ToolRun r = runTool({"pdf", "--size", "a4", page});
    qunsetenv("KIV_TEST_ALLOC_FAIL");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.json.value("result").toBool());
    EXPECT_TRUE(r.errors.contains("picture " + page + " does not decode: out of memory")) << r.errors.toStdString();
    EXPECT_FALSE(r.errors.contains("not readable")) << r.errors.toStdString();
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"page_1.jpg"});
}

TEST(KivConvert, ReadOnlyFolderAsAnotherUser)
{
    if (geteuid() == 0 && !haveProgram("setpriv"))
        GTEST_SKIP() << "setpriv is needed to run as another user";
    // The build folder must be reachable for that user (usage error: 2).
    if (runTool({}, true).exitCode != 2)
        GTEST_SKIP() << "kiv-convert cannot be started as another user from this folder";
    QTemporaryDir base;
    QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString ro = base.filePath("ro");
    ASSERT_TRUE(QDir(base.path()).mkdir("ro"));
    const QString p1 = writeJpeg(ro + "/p1.jpg", QSize(40, 50), Qt::red);
    const QString p2 = writeJpeg(ro + "/p2.jpg", QSize(40, 50), Qt::blue);
    writeFile(ro + "/p1.pdf", "older document");
    const QByteArray p1Bytes = readFile(p1);
    ASSERT_TRUE(QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::ExeOther));
    const QStringList before = folderEntries(ro);

    ToolRun r = runTool({"pdf", "--size", "a4", p1, p2}, true);
    EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
    EXPECT_FALSE(r.json.value("result").toBool());
    EXPECT_EQ(r.json.value("dst").toString(), ro + "/p1.pdf");
    EXPECT_EQ(boxLines(r.errors, "Cannot open file:\n" + ro + "/p1.pdf"), 1) << r.errors.toStdString();
    EXPECT_EQ(readFile(ro + "/p1.pdf"), QByteArray("older document"));

    r = runTool({"jpegscale", "--factor", "2", p1}, true);
    EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
    EXPECT_EQ(readFile(p1), p1Bytes);
    EXPECT_EQ(folderEntries(ro), before);

    QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

namespace {
QByteArray repeated(std::initializer_list<int> bytes, int times)
{
    QByteArray unit;
    for (int b : bytes)
        unit.append(char(b));
    return unit.repeated(times);
}
} // namespace

// Strips that libtiff cannot decode: OpenCV hands such pages back blank at
// their full size, so every TIFF operation must take the decoder's word.
TEST(KivConvert, UndecodableTiffPagesChangeNothing)
{
    const QSize size(16, 8);
    struct Case
    {
        const char *name;
        RawTiffPage page;
    };
    const Case cases[] = {
        {"unknown compression", {size, 100, false, 33333}},
        {"JBIG", {size, 0, false, 34661, repeated({0x12, 0x34, 0x56}, 13), 0, 1}},
        {"JPEG 2000", {size, 0, false, 34712, repeated({0xff, 0x4f, 0xff, 0x51}, 15)}},
        {"corrupt LZW", {size, 0, false, 5, repeated({0xff, 0xfe, 0x12, 0x34}, 10)}},
        {"corrupt Deflate", {size, 0, false, 8, repeated({0x12, 0x34, 0x56, 0x78}, 10)}},
        {"corrupt PackBits", {size, 0, false, 32773, repeated({0x7f, 1, 2, 3}, 1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The readable first page must not carry the file through.
        const QString tif = writeRawTiff(dir.filePath("scan.tif"), {{size, 200}, c.page});
        const QByteArray before = readFile(tif);
        const QStringList entries = folderEntries(dir.path());

        ToolRun r = runTool({"tiffscale", "--factor", "2", tif});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(r.json.value("result").toBool());
        EXPECT_TRUE(readFile(tif) == before);

        r = runTool({"tiff2jpg", tif});
        EXPECT_FALSE(r.json.value("result").toBool());
        EXPECT_TRUE(strings(r.json.value("out")).isEmpty());
        r = runTool({"page", "--index", "1", "--save", dir.filePath("page.png"), tif});
        EXPECT_FALSE(r.json.value("result").toBool());
        r = runTool({"pdf", "--size", "a4", tif});
        EXPECT_FALSE(r.json.value("result").toBool());
        EXPECT_EQ(folderEntries(dir.path()), entries);
        EXPECT_TRUE(readFile(tif) == before);
    }
}

// A file whose next page lies past its end: fewer pages are not the file.
TEST(KivConvert, BrokenPageChainChangesNothing)
{
    QTemporaryDir dir;
    const QString tif = writeRawTiff(dir.filePath("scan.tif"), {{QSize(16, 8), 10}, {QSize(16, 8), 90}});
    QByteArray bytes = readFile(tif);
    const quint32 past = quint32(bytes.size()) + 4096;
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + i] = char((past >> (8 * i)) & 0xFF);
    writeFile(tif, bytes);
    const QStringList entries = folderEntries(dir.path());

    EXPECT_FALSE(runTool({"tiffscale", "--factor", "2", tif}).json.value("result").toBool());
    EXPECT_FALSE(runTool({"tiff2jpg", tif}).json.value("result").toBool());
    EXPECT_FALSE(runTool({"pdf", tif}).json.value("result").toBool());
    EXPECT_TRUE(readFile(tif) == bytes);
    EXPECT_EQ(folderEntries(dir.path()), entries);
}

// A small JPEG whose frame header claims 65500 x 65500 pixels.
TEST(KivConvert, JpegClaimingAHugePageMakesNoDocument)
{
    QTemporaryDir dir;
    const QString jpg = writeJpeg(dir.filePath("claim.jpg"), QSize(64, 64), Qt::red);
    QByteArray bytes = readFile(jpg);
    const int sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    for (int at : {sof + 5, sof + 7}) { // height, then width
        bytes[at] = char(0xFF);
        bytes[at + 1] = char(0xDC);
    }
    writeFile(jpg, bytes);
    const QStringList entries = folderEntries(dir.path());

    for (const char *op : {"pdf", "pdfscale"}) {
        SCOPED_TRACE(op);
        const ToolRun r = runTool({op, jpg});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(r.json.value("result").toBool());
        EXPECT_EQ(folderEntries(dir.path()), entries);
    }
}

// The pages of a few kilobytes of TIFF may claim more pixels than any scan
// job: 10,000 blank 300-Mpixel pages sharing one G4 strip of a few hundred
// bytes would take hours to decode. Every operation refuses such a file at
// once, says why, and leaves everything as it was.
TEST(KivConvert, TiffBeyondTheConversionCapIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString tif = writeSharedStripG4Tiff(dir.filePath("claim.tif"), kHugeBilevelPage, 10000);
    ASSERT_FALSE(tif.isEmpty());
    const QByteArray before = readFile(tif);
    ASSERT_LT(before.size(), 2 * 1024 * 1024);
    const QStringList entries = folderEntries(dir.path());

    const QStringList runs[] = {{"tiff2jpg", tif},
                                {"pdf", "--size", "a4", tif},
                                {"pdfscale", "--factor", "1", tif},
                                {"tiffscale", "--factor", "1", tif}};
    // Refused from the page headers, which the message tells; a run that
    // decoded would meet runTool's hang guard (how long a refusal takes is
    // kiv-hostilebench's to measure).
    for (const QStringList &args : runs) {
        SCOPED_TRACE(args.first().toStdString());
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(r.json.value("result").toBool());
        EXPECT_TRUE(strings(r.json.value("out")).isEmpty());
        EXPECT_TRUE(r.errors.contains("bytes to decode in one conversion")) << r.errors.toStdString();
        EXPECT_EQ(folderEntries(dir.path()), entries);
        EXPECT_TRUE(readFile(tif) == before);
    }
}

// Scan-sized pages convert as they did: colour A4 pages at 300 dpi, and a
// black-and-white A4 page at 600 dpi held in one G4 strip, as scanners write
// them; the black-and-white page goes into a PDF one bit a pixel.
TEST(KivConvert, ScanSizedPagesConvert)
{
    QTemporaryDir dir;
    const QSize a4(2480, 3508);
    const QVector<QColor> colours = {Qt::darkRed, Qt::darkGreen, Qt::darkBlue};
    const QString colour = writeTiff(dir.filePath("colour.tif"), QVector<QSize>(3, a4), colours);
    const QString bilevel = writeSharedStripG4Tiff(dir.filePath("bilevel.tif"), QSize(4960, 7016), 2);
    ASSERT_FALSE(colour.isEmpty());
    ASSERT_FALSE(bilevel.isEmpty());

    ToolRun r = runTool({"pdf", "--size", "a4", colour});
    ASSERT_TRUE(r.json.value("result").toBool()) << r.errors.toStdString();
    QVector<PdfImage> images = pdfImages(dir.filePath("colour.pdf"));
    ASSERT_EQ(images.size(), 3);
    for (const PdfImage &image : images) {
        EXPECT_EQ(image.size, a4);
        EXPECT_EQ(image.colour, "rgb");
    }
    r = runTool({"tiff2jpg", colour});
    ASSERT_EQ(strings(r.json.value("out")).size(), 3) << r.errors.toStdString();
    for (int i = 0; i < 3; ++i) {
        const QImage page(dir.filePath(QStringLiteral("colour_%1.jpg").arg(i + 1)));
        EXPECT_EQ(page.size(), a4);
        EXPECT_TRUE(near(page.pixelColor(1240, 1754), colours[i])) << i;
    }

    r = runTool({"pdf", "--size", "a4", bilevel});
    ASSERT_TRUE(r.json.value("result").toBool()) << r.errors.toStdString();
    images = pdfImages(dir.filePath("bilevel.pdf"));
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].size, QSize(4960, 7016));
    EXPECT_EQ(images[0].colour, "gray");
    EXPECT_EQ(images[0].bits, 1);
    EXPECT_TRUE(near(renderPdfPage(dir.filePath("bilevel.pdf"), 2, 36, dir.filePath("render")).pixelColor(100, 100),
                     Qt::white));
    r = runTool({"page", "--index", "1", "--save", dir.filePath("page.png"), bilevel});
    ASSERT_TRUE(r.json.value("result").toBool()) << r.errors.toStdString();
    const QImage page(dir.filePath("page.png"));
    EXPECT_EQ(page.size(), QSize(4960, 7016));
    EXPECT_TRUE(near(page.pixelColor(2480, 3508), Qt::white));
}

// A4 pages of text at 600 dpi (4960 x 7016) whose decoder keeps every
// coefficient, progressive 4:4:4 and baseline with one scan per component:
// enlarged by jpegscale (to 1200 dpi) and redrawn by pdfscale, each under
// 1.2 GB, the peak read from outside.
TEST(KivConvert, RealPagesThatKeepTheirCoefficientsConvertWithinMemory)
{
    QTemporaryDir dir;
    for (const largepictures::NamedPicture &page : largepictures::a4PagesKeepingCoefficients()) {
        const QString file = dir.filePath(QString::fromLatin1(page.name));
        for (const char *operation : {"pdfscale", "jpegscale"}) {
            SCOPED_TRACE(std::string(page.name) + " " + operation);
            writeFile(file, page.bytes);
            QProcess tool;
            tool.start(kTool, {QString::fromLatin1(operation), "--factor", "2", file});
            ASSERT_TRUE(tool.waitForStarted(10000));
            // A hang guard only.
            const double peak = childpeak::followPeak(tool, 300000);
            ASSERT_EQ(tool.state(), QProcess::NotRunning);
            const QJsonObject json = QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
            EXPECT_TRUE(json.value("result").toBool()) << tool.readAllStandardError().toStdString();
            EXPECT_EQ(tool.exitCode(), 0);
            if (std::strcmp(operation, "jpegscale") == 0) {
                EXPECT_EQ(QImageReader(file).size(), QSize(4960, 7016) * 2);
            } else {
                EXPECT_EQ(pdfPageSizes(json.value("dst").toString()).size(), 1);
            }
            std::printf("%s %s: peak %.0f MiB\n", page.name, operation, peak);
#ifndef __SANITIZE_ADDRESS__
            EXPECT_GT(peak, 0);
            EXPECT_LT(peak, 1200);
#endif
        }
    }
}

// A 1.2 MB progressive JPEG of 8192 x 8192 pixels in 10,001 scans: a decoder
// walks all its blocks once per scan (about a minute), or the PDF would carry
// it to every viewer. Both refuse it from its markers alone.
TEST(KivConvert, JpegOfTenThousandScansIsRefusedBeforeDecoding)
{
    QTemporaryDir dir;
    const QString jpg = dir.filePath("bomb.jpg");
    const QByteArray bytes = jpegbomb::manyScans(8192, 10000);
    writeFile(jpg, bytes);
    const QStringList entries = folderEntries(dir.path());

    const QStringList runs[] = {{"jpegscale", "--factor", "2", jpg}, {"pdf", "--size", "a4", jpg}};
    for (const QStringList &args : runs) {
        SCOPED_TRACE(args.first().toStdString());
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(r.json.value("result").toBool());
        EXPECT_TRUE(r.errors.contains(jpg + QStringLiteral(": JPEG refused before decoding: more than 100 scans")))
            << r.errors.toStdString();
        EXPECT_TRUE(readFile(jpg) == bytes);
        EXPECT_EQ(folderEntries(dir.path()), entries);
    }
}

// JPEG holds at most 65500 pixels a side: tiff2jpg refuses a wider or taller
// page from its header and says so, whether or not the page is within the
// page bounds, and writes nothing.
TEST(KivConvert, TiffPageBeyondJpegSizeIsRefusedNamingTheLimit)
{
    const QSize sizes[] = {{65501, 1000}, {70000, 1000}, {1000, 65501}};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        QTemporaryDir dir;
        const QString tif = writeSharedStripG4Tiff(dir.filePath("wide.tif"), size, 1);
        ASSERT_FALSE(tif.isEmpty());
        const QStringList entries = folderEntries(dir.path());

        const ToolRun r = runTool({"tiff2jpg", tif});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(r.json.value("result").toBool());
        EXPECT_TRUE(strings(r.json.value("out")).isEmpty());
        const QString said = QStringLiteral("%1: page 1 is %2 x %3 pixels; JPEG allows at most 65500 pixels a side")
                                 .arg(tif)
                                 .arg(size.width())
                                 .arg(size.height());
        EXPECT_TRUE(r.errors.contains(said)) << r.errors.toStdString();
        EXPECT_FALSE(r.errors.contains("Unknown error")) << r.errors.toStdString();
        EXPECT_EQ(folderEntries(dir.path()), entries);
    }
}

namespace {
// Two halves of different colour, so that the rows' order shows.
QImage twoHalves(QImage::Format format, QColor top, QColor bottom)
{
    QImage picture(64, 64, format);
    picture.fill(top);
    for (int y = 32; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            picture.setPixelColor(x, y, bottom);
    }
    return picture;
}

void expectHalves(const QImage &page, QColor top, QColor bottom)
{
    ASSERT_FALSE(page.isNull());
    const QColor upper = page.pixelColor(page.width() / 2, page.height() / 5);
    const QColor lower = page.pixelColor(page.width() / 2, page.height() * 4 / 5);
    EXPECT_TRUE(near(upper, top, 16)) << upper.name().toStdString();
    EXPECT_TRUE(near(lower, bottom, 16)) << lower.name().toStdString();
}
} // namespace

// Old-style JPEG pages (compression 6) as older scanners wrote them, in grey
// and in YCbCr colour: every operation that reads TIFF takes them.
TEST(KivConvert, OldStyleJpegTiffPagesConvert)
{
    struct Case
    {
        const char *name;
        QImage::Format format;
        QColor top;
        QColor bottom;
    };
    const Case cases[] = {
        {"grey", QImage::Format_Grayscale8, QColor(40, 40, 40), QColor(210, 210, 210)},
        {"colour", QImage::Format_RGB32, QColor(200, 30, 30), QColor(30, 60, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString tif = writeOldJpegTiff(dir.filePath("old.tif"), twoHalves(c.format, c.top, c.bottom));
        ASSERT_LT(readFile(tif).size(), 4096);

        ToolRun r = runTool({"tiff2jpg", tif});
        ASSERT_TRUE(r.json.value("result").toBool()) << r.errors.toStdString();
        EXPECT_EQ(strings(r.json.value("out")), QStringList({dir.filePath("old_1.jpg")}));
        expectHalves(QImage(dir.filePath("old_1.jpg")), c.top, c.bottom);

        r = runTool({"page", "--index", "0", "--save", dir.filePath("page.png"), tif});
        ASSERT_TRUE(r.json.value("result").toBool()) << r.errors.toStdString();
        expectHalves(QImage(dir.filePath("page.png")), c.top, c.bottom);

        for (const char *op : {"pdf", "pdfscale"}) {
            SCOPED_TRACE(op);
            r = runTool({op, "--factor", "2", "--size", "a4", tif});
            ASSERT_TRUE(r.json.value("result").toBool()) << r.errors.toStdString();
            const QVector<PdfImage> images = pdfImages(dir.filePath("old.pdf"));
            ASSERT_EQ(images.size(), 1);
            EXPECT_EQ(images[0].size, QString(op) == "pdf" ? QSize(64, 64) : QSize(128, 128));
            const QImage shown = renderPdfPage(dir.filePath("old.pdf"), 1, 72, dir.filePath(op));
            // The picture fills the width inside the 10 pt margins.
            expectHalves(shown.copy(10, 10, shown.width() - 20, shown.width() - 20), c.top, c.bottom);
        }

        r = runTool({"tiffscale", "--factor", "2", tif});
        ASSERT_TRUE(r.json.value("result").toBool()) << r.errors.toStdString();
        const QImage enlarged(tif);
        EXPECT_EQ(enlarged.size(), QSize(128, 128));
        expectHalves(enlarged, c.top, c.bottom);
    }
}

// An old-style JPEG page is decoded in whole strips, as libtiff's codec for
// it needs, and still within the page bounds and the memory of a band: a
// page beyond either is refused before its strip is decoded.
TEST(KivConvert, OldStyleJpegPagesKeepThePageBounds)
{
    struct Case
    {
        const char *name;
        QSize claimed;
        const char *said; // by the TIFF reader, whatever the operation
    };
    const Case cases[] = {
        {"beyond the page bounds", QSize(20000, 20000), nullptr},
        {"one strip beyond a band's memory", QSize(17000, 17000), "too large to decode in bands"},
    };
    const QImage picture = twoHalves(QImage::Format_Grayscale8, Qt::black, Qt::white);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString tif = writeOldJpegTiff(dir.filePath("old.tif"), picture, c.claimed);
        const QStringList entries = folderEntries(dir.path());
        for (const char *op : {"page", "pdf", "tiff2jpg"}) {
            SCOPED_TRACE(op);
            const ToolRun r = runTool({op, tif});
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_FALSE(r.json.value("result").toBool());
            EXPECT_TRUE(!c.said || r.errors.contains(c.said)) << r.errors.toStdString();
            EXPECT_EQ(folderEntries(dir.path()), entries);
        }
    }
}

namespace {
struct HostilePicture
{
    const char *file;
    std::function<bool(const QString &)> write;
    bool joined;
    const char *refusal;
    double maxMiB;
};

const QSize kHostilePage(17320, 17320);

// Writes `bytes` and says whether they were written.
std::function<bool(const QString &)> writing(std::function<QByteArray()> bytes)
{
    return [bytes](const QString &path) {
        writeFile(path, bytes());
        return QFileInfo(path).size() > 0;
    };
}

const HostilePicture kHostilePictures[] = {
    {"text_page.jpg", [](const QString &p) { return largepictures::writeTextChunkPng(p, 999, false); }, true, nullptr,
     300},
    {"itext_page.jpg", [](const QString &p) { return largepictures::writeTextChunkPng(p, 999, true); }, true, nullptr,
     300},
    {"deep_page.jpg", [](const QString &p) { return largepictures::writeDeepRgbaPng(p, kHostilePage); }, true, nullptr,
     1200},
    {"webp_page.jpg", [](const QString &p) { return largepictures::writeTinyLosslessWebp(p, QSize(16383, 16383)); },
     false, "its decoder would hold", 1200},
    {"bilevel_page.jpg", [](const QString &p) { return largepictures::writeBilevelPng(p, kHostilePage); }, true,
     nullptr, 1200},
    {"palette_page.jpg", [](const QString &p) { return largepictures::writePalettePng(p, kHostilePage); }, true,
     nullptr, 1200},
    {"deep58.tif", [](const QString &p) { return largepictures::writeSharedStripDeepTiff(p, kHostilePage, 58); },
     false, "bytes to decode in one conversion", 300},
    {"arith.jpg",
     [](const QString &p) {
         return QFile::copy(QStringLiteral(KIV_TEST_DATA "/flat_17320_arithmetic_progressive.jpg"), p);
     },
     false, "too large to read: its", 1200},
    {"cmyk.jpg", writing([] { return jpegbomb::flatPicture(kHostilePage, 4, jpegbomb::Scans::Progressive); }), false,
     "too large to read: its JPEG decoder would hold 2413920875 bytes of it", 1200},
    {"separate.jpg", writing([] { return jpegbomb::flatPicture(kHostilePage, 3, jpegbomb::Scans::Separate); }), false,
     "too large to read: its JPEG decoder would hold 1813956075 bytes of it", 1200},
    {"segments.jpg", writing([] { return jpegbomb::manySegments(100000); }), false,
     "more than 4000 APPn and COM segments", 1200},
    // JPEG data inside a TIFF, held as a JPEG file is: the 364-byte
    // arithmetic-coded JPEG and the 1.7 MB Huffman one as the one strip of a
    // page, refused from their markers; a page of A3 width at 600 dpi in one
    // progressive strip whose decoder holds just within what a path that
    // needs the page whole may (640 MiB less 0.2) is joined, 16 rows more
    // refused.
    {"arith_strip.tif",
     [](const QString &p) {
         return largepictures::writeJpegStripTiff(
             p, readFile(QStringLiteral(KIV_TEST_DATA "/flat_17320_arithmetic_progressive.jpg")), kHostilePage, 3);
     },
     false, "the scans of its JPEG strips cost more than", 1200},
    {"huffman_strip.tif",
     [](const QString &p) {
         return largepictures::writeJpegStripTiff(
             p, jpegbomb::flatPicture(kHostilePage, 3, jpegbomb::Scans::Progressive), kHostilePage, 3);
     },
     false, "page 1 is too large to read: its JPEG decoder would hold", 1200},
    {"edge_strip.tif",
     [](const QString &p) {
         return largepictures::writeJpegStripTiff(
             p, jpegbomb::flatPicture(QSize(7016, 10624), 3, jpegbomb::Scans::Progressive), QSize(7016, 10624), 3);
     },
     true, nullptr, 1200},
    {"beyond_strip.tif",
     [](const QString &p) {
         return largepictures::writeJpegStripTiff(
             p, jpegbomb::flatPicture(QSize(7016, 10640), 3, jpegbomb::Scans::Progressive), QSize(7016, 10640), 3);
     },
     false, "page 1 is too large to read", 1200},
};

} // namespace

// Small files that cost a decoder gigabytes or minutes, joined into a PDF
// by kiv-convert: each is joined (its text ignored, its 16-bit samples taken
// to 8 bits, its page held once) or refused from its headers (JPEGs whose
// coefficients libjpeg would keep whole, 1.8 to 2.4 GB, and one of 100,000
// COM segments), and the process's peak, read from outside, stays within the
// bound.
class HostilePictures : public ::testing::TestWithParam<HostilePicture>
{
};

TEST_P(HostilePictures, JoinWithinMemory)
{
    const HostilePicture &c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(c.write(file));
    QProcess tool;
    tool.start(kTool, {"pdf", "--size", "a4", file});
    ASSERT_TRUE(tool.waitForStarted(10000));
    // A hang guard only: the bounds are the memory's (how long a refusal
    // takes is kiv-hostilebench's to measure).
    const double peak = childpeak::followPeak(tool, 600000);
    ASSERT_EQ(tool.state(), QProcess::NotRunning);
    const QJsonObject json = QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(json.value("result").toBool(), c.joined) << errors.toStdString();
    EXPECT_EQ(tool.exitCode(), c.joined ? 0 : 1);
    if (c.refusal) {
        EXPECT_TRUE(errors.contains(QLatin1String(c.refusal))) << errors.toStdString();
    }
    if (c.joined) {
        EXPECT_EQ(pdfPageSizes(json.value("dst").toString()).size(), 1);
    }
    std::printf("%s: peak %.0f MiB\n", c.file, peak);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, c.maxMiB);
#endif
}

INSTANTIATE_TEST_SUITE_P(KivConvert, HostilePictures, ::testing::ValuesIn(kHostilePictures),
                         [](const ::testing::TestParamInfo<HostilePicture> &info) {
                             std::string name = info.param.file;
                             for (char &ch : name) {
                                 if (ch == '.')
                                     ch = '_';
                             }
                             return name;
                         });

// JPEG holds at most 65500 pixels a side: every operation that writes a
// page as JPEG refuses one beyond it, enlarged as it would be written, from
// its header and says so (the pages refused here have no pixel data: a
// decode would fail otherwise); a page at the limit is written. A colour
// page goes into a PDF as DCT, a grey one as Flate, which holds any side.
TEST(KivConvert, PagesBeyondWhatJpegHoldsAreRefusedBeforeDecoding)
{
    const auto colourTiff = [](QSize size, bool withPixels) {
        return RawTiffPage{size, 0, !withPixels, 1,
                           withPixels ? QByteArray(size.width() * size.height() * 3, char(120)) : QByteArray(), 2,
                           8, {}, false, 3};
    };
    const struct
    {
        const char *name;
        QStringList args;
        QSize page;
        bool colour;
        bool jpeg; // the file is a JPEG, else a TIFF
        QSize written; // empty: refused
    } cases[] = {
        {"pdf at the limit", {"pdf", "--size", "a4"}, {1, 65500}, true, false, {1, 65500}},
        {"pdf beyond", {"pdf", "--size", "a4"}, {1, 65501}, true, false, {}},
        {"pdf of grey beyond", {"pdf", "--size", "a4"}, {65501, 1}, false, false, {65501, 1}},
        {"pdfscale at the limit", {"pdfscale", "--factor", "2"}, {32750, 1}, true, false, {65500, 2}},
        {"pdfscale beyond", {"pdfscale", "--factor", "2"}, {32751, 1}, true, false, {}},
        {"tiff2jpg at the limit", {"tiff2jpg"}, {65500, 1}, true, false, {65500, 1}},
        {"jpegscale at the limit", {"jpegscale", "--factor", "2"}, {1, 32750}, true, true, {2, 65500}},
        {"jpegscale beyond", {"jpegscale", "--factor", "2"}, {1, 32751}, true, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const bool written = !c.written.isEmpty();
        QString file;
        if (c.jpeg) {
            file = dir.filePath("page.jpg");
            if (written)
                writeJpeg(file, c.page, Qt::darkCyan);
            else
                writeFile(file, jpegbomb::claimingSize(c.page));
        } else {
            file = writeRawTiff(dir.filePath("page.tif"),
                                {c.colour ? colourTiff(c.page, written) : RawTiffPage{c.page, 90}});
        }
        const ToolRun r = runTool(c.args + QStringList{file});
        EXPECT_EQ(r.json.value("result").toBool(), written) << r.errors.toStdString();
        const QString beyond = QStringLiteral("%1 x %2 pixels; JPEG allows at most 65500 pixels a side")
                                   .arg(c.page.width() * (c.args.contains("--factor") ? 2 : 1))
                                   .arg(c.page.height() * (c.args.contains("--factor") ? 2 : 1));
        EXPECT_EQ(r.errors.contains(beyond), !written) << r.errors.toStdString();
        if (!written)
            continue;
        const QString op = c.args.first();
        if (op == "tiff2jpg") {
            EXPECT_EQ(QImage(dir.filePath("page_1.jpg")).size(), c.written);
        } else if (op == "jpegscale") {
            EXPECT_EQ(QImage(file).size(), c.written);
        } else {
            const QVector<PdfImage> images = pdfImages(dir.filePath("page.pdf"));
            ASSERT_EQ(images.size(), 1);
            EXPECT_EQ(images[0].size, c.written);
            EXPECT_EQ(images[0].encoding, c.colour ? "jpeg" : "image");
        }
    }
}
