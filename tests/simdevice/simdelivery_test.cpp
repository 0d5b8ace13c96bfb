// What the simulated device hands out for a scan: the format the scan-start
// request asks for (one PDF, one multi-page TIFF, or the JPEG pages as they
// are) with every page in it, from its sample pages or a folder, and a clear
// refusal of pages it cannot make a document of.
#include "jpegBomb.h"
#include "simdevice.h"
#include "simjpegpage.h"
#include "simsamplepages.h"
#include "simtestlink.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <tiffio.h>

using namespace kivsim;

namespace {

// Parses the frame's JSON; a reply that is not a JSON object yields an empty object, so every
// lookup falls back to its default.
QJsonObject obj(const SimReceivedFrame &f)
{
    return QJsonDocument::fromJson(f.json).object();
}

// The fields start at -1 so a test can tell a step that never happened, such as no connection or
// no FINISHED state, from a real zero.
struct ScanResult
{
    int startCode = -1;
    QString startDescription;
    int pageCount = -1;
    QVector<SimReceivedFrame> files;
};

// One scan as a client runs it: start, queries until FINISHED, get-file
// until the last file.
ScanResult scan(quint16 port, const QString &format, int resolution = 300)
{
    ScanResult r;
    SimTestLink link;
    // A failed connection returns with startCode still -1.
    if (!link.connectTo(port))
        return r;
    const QJsonObject start{{"FileFormat", format}, {"Resolution", resolution}, {"NextScanDialog", false}};
    link.send(0x0300, QJsonDocument(start).toJson(QJsonDocument::Compact));
    const QJsonObject started = obj(link.read());
    r.startCode = started.value("ErrorCode").toInt(-1);
    r.startDescription = started.value("Description").toString();
    // A refused start returns with pageCount at -1 and no files, which the refusal tests rely on.
    if (r.startCode != 0)
        return r;
    const QByteArray task = "{\"TaskId\":\"" + started.value("TaskId").toString().toUtf8() + "\"}";
    // At most ten queries are sent; if FINISHED never comes, pageCount stays -1.
    for (int i = 0; i < 10 && r.pageCount < 0; ++i) {
        link.send(0x0301, task);
        const QJsonObject state = obj(link.read());
        if (state.value("State").toString() == QLatin1String("FINISHED"))
            r.pageCount = state.value("PageCount").toInt();
    }
    // Each get-file reply carries one file, and FileCount counts the files still to come including
    // this one, so 1 marks the last. A nonzero ErrorCode also ends the loop; fifty is only an
    // upper bound.
    for (int i = 0; i < 50; ++i) {
        link.send(0x0305, task);
        const SimReceivedFrame f = link.read(10000);
        if (obj(f).value("ErrorCode").toInt(-1) != 0)
            break;
        r.files.append(f);
        if (obj(f).value("FileCount").toInt() == 1)
            break;
    }
    return r;
}

// A JPEG of the picture whose JFIF header gives `dpi`, or no density at all
// (0: only an aspect ratio).
QByteArray jpegOf(QImage picture, int dpi = 72)
{
    // Qt stores density in dots per metre: 150 dpi becomes qRound(150 / 0.0254) = 5906. A dpi of 0
    // is written as 72 here and has its unit cleared below.
    picture.setDotsPerMeterX(qRound(qMax(dpi, 72) / 0.0254));
    picture.setDotsPerMeterY(qRound(qMax(dpi, 72) / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 90);
    // In a JFIF file the identifier sits at offset 6, after the start marker and the APP0 marker
    // and length. Two version bytes follow, so offset 13 is the density unit; 0 turns the density
    // fields into an aspect ratio only.
    if (dpi == 0 && bytes.mid(6, 5) == QByteArray("JFIF\0", 5))
        bytes[13] = 0; // density unit: none
    return bytes;
}

QImage pictureOf(const QByteArray &jpeg)
{
    return QImage::fromData(jpeg, "JPG");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A folder of two pages as a user's folder holds them: a grey page without
// a density and a colour page of another size at 150 dpi, on disk.
QVector<QByteArray> writeFolderPages(const QString &folder)
{
    // The grey page gets a dark bar so its content is not uniform and is saved with no density.
    // The colour page has the swapped size, 420 by 300, and is saved at 150 dpi.
    QImage grey(300, 420, QImage::Format_Grayscale8);
    grey.fill(200);
    for (int y = 100; y < 140; ++y)
        for (int x = 30; x < 270; ++x)
            grey.setPixel(x, y, qRgb(20, 20, 20));
    QImage colour(420, 300, QImage::Format_RGB32);
    colour.fill(QColor(30, 120, 200));
    const QVector<QByteArray> pages{jpegOf(grey, 0), jpegOf(colour, 150)};
    writeFile(folder + QStringLiteral("/a_page.jpg"), pages[0]);
    writeFile(folder + QStringLiteral("/b_page.jpg"), pages[1]);
    return pages;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    // A timeout after 30 s or a nonzero exit gives an empty string, so the parsers below find zero
    // pages or no pictures.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Pages and their sizes in points, as pdfinfo reads the document.
struct PdfPages
{
    int pages = 0;
    QStringList sizes;
};

PdfPages pdfPages(const QString &path, int count)
{
    PdfPages out;
    // Asking for pages 1 to count makes pdfinfo print one size line per page rather than a single
    // page size.
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         QString::number(count), path});
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    out.pages = pages.match(info).captured(1).toInt();
    const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([0-9.]+ x [0-9.]+) pts"),
                                  QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(info); it.hasNext();)
        out.sizes << it.next().captured(1);
    return out;
}

// The pictures of a PDF as pdfimages lists them: "width height colour enc".
QStringList pdfPictures(const QString &path)
{
    QStringList pictures;
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split('\n');
    // The first two lines of pdfimages -list are its column header and rule.
    for (const QString &line : lines.mid(2)) {
        // Fields 3, 4, 5 and 8 are width, height, colour and encoding; shorter lines, such as the
        // empty one after the last newline, are skipped.
        const QStringList f = line.simplified().split(' ');
        if (f.size() > 9)
            pictures << QStringLiteral("%1 %2 %3 %4").arg(f[3], f[4], f[5], f[8]);
    }
    return pictures;
}

struct TiffCloser
{
    // Lets unique_ptr close the TIFF on every return path, including the early return on a bad
    // scan line.
    void operator()(TIFF *t) const { TIFFClose(t); }
};

// Every page of a TIFF, read with libtiff.
QVector<QImage> tiffPages(const QString &path)
{
    QVector<QImage> pages;
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    if (!tiff)
        return pages;
    // TIFFReadDirectory moves to the next page and returns 0 after the last one, which ends the
    // loop.
    do {
        uint32_t w = 0, h = 0;
        uint16_t samples = 0;
        TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h);
        TIFFGetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
        // Reads 8 bits per sample with interleaved channels: one sample per pixel becomes grey,
        // any other count RGB.
        QImage page(int(w), int(h), samples == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        // Any unreadable row discards every page, so a damaged file shows up as a page-count
        // mismatch.
        for (uint32_t y = 0; y < h; ++y)
            if (TIFFReadScanline(tiff.get(), page.scanLine(int(y)), y, 0) != 1)
                return {};
        pages.append(page);
    } while (TIFFReadDirectory(tiff.get()));
    return pages;
}

// Mean difference of two pictures of one size, per channel, 0 to 255.
double meanDifference(const QImage &a, const QImage &b)
{
    // Pictures of different sizes count as the largest possible difference, so any threshold check
    // fails.
    if (a.size() != b.size())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    // Only width * 3 bytes per row are compared, which leaves out any padding at the end of each
    // scan line.
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(x.constScanLine(row)[i]) - int(y.constScanLine(row)[i]));
    // The sum covers every channel of every pixel; for example, a 2 by 2 picture differing by 6 in
    // one channel of one pixel gives 6 / 12 = 0.5.
    return sum / (double(x.width()) * x.height() * 3);
}

class DeviceDelivery : public ::testing::Test
{
protected:
    // Each test gets a fresh temporary folder and a started device; a failed start aborts the test
    // before any scan.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(device.start());
    }

    // Replaces the device's scan script with just these pages and a delivery mode, leaving every
    // other script field at its default.
    void serve(const QVector<SimServedFile> &pages, kivsim::SimDelivery delivery = kivsim::SimDelivery::AsAsked)
    {
        SimScanScript script;
        script.files = pages;
        script.delivery = delivery;
        device.setScanScript(script);
    }

    QString save(const SimReceivedFrame &file, const QString &name)
    {
        const QString path = folder.filePath(name);
        // The received frame must have kept the file's bytes; without them the saved file would be
        // empty.
        EXPECT_TRUE(file.fileBytesKept);
        EXPECT_TRUE(writeFile(path, file.fileBytes));
        return path;
    }

    QTemporaryDir folder;
    SimDevice device;
};

} // namespace

TEST_F(DeviceDelivery, EachFormatHoldsEveryPageOfTheSamplesAndOfAFolder)
{
    // The PDF checks rely on the external poppler tools, so without them the test is skipped
    // rather than failed.
    const bool tools = !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
                       && !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty();
    if (!tools)
        GTEST_SKIP() << "pdfinfo and pdfimages (poppler-utils) are needed";
    const QString pagesDir = folder.filePath(QStringLiteral("pages"));
    ASSERT_TRUE(QDir().mkpath(pagesDir));
    const QVector<QByteArray> folderPages = writeFolderPages(pagesDir);
    QVector<QByteArray> sampleBytes;
    for (const SimServedFile &page : SimSamplePages::make())
        sampleBytes << page.data;

    struct Source
    {
        const char *name;
        QVector<SimServedFile> files;
        QVector<QByteArray> bytes;
        QStringList pdfSizes;   // pdfinfo's page sizes at 300 dpi asked
        QStringList pictures;   // pdfimages -list: width height colour encoding
    };
    // PDF sizes are pixels / dpi * 72 points. The samples' 827 by 1169 pixels at 100 dpi give
    // 595.44 by 841.68. The grey folder page, 300 by 420 at the scan's 300 dpi, gives 72 by 100.8.
    // The colour page, 420 by 300 at 150 dpi, gives 201.6 by 144.
    const Source sources[] = {
        // A4 at the pages' own 100 dpi, whatever the scan asks.
        {"samples", SimSamplePages::make(), sampleBytes, QVector<QString>(3, QStringLiteral("595.44 x 841.68")).toList(),
         QVector<QString>(3, QStringLiteral("827 1169 rgb jpeg")).toList()},
        // The page without a density takes the scan's 300 dpi.
        {"folder", SimServedFile::fromFolder(pagesDir), folderPages, {"72 x 100.8", "201.6 x 144"},
         {"300 420 gray jpeg", "420 300 rgb jpeg"}},
    };
    for (const Source &source : sources) {
        SCOPED_TRACE(source.name);
        ASSERT_EQ(source.files.size(), source.bytes.size());
        const int count = source.files.size();
        // Serving once and scanning three times shows that the same pages can be delivered in
        // every format in turn.
        serve(source.files);

        const ScanResult pdf = scan(device.port(), QStringLiteral("pdf"));
        ASSERT_EQ(pdf.startCode, 0) << pdf.startDescription.toStdString();
        EXPECT_EQ(pdf.pageCount, count);
        // A PDF scan puts every page into one file, so exactly one get-file reply is expected.
        ASSERT_EQ(pdf.files.size(), 1);
        EXPECT_EQ(obj(pdf.files[0]).value("FileName").toString(), QStringLiteral("scan_1.pdf"));
        const QString pdfPath = save(pdf.files[0], QStringLiteral("%1.pdf").arg(source.name));
        const PdfPages read = pdfPages(pdfPath, count);
        EXPECT_EQ(read.pages, count);
        EXPECT_EQ(read.sizes, source.pdfSizes);
        EXPECT_EQ(pdfPictures(pdfPath), source.pictures);

        const ScanResult tiff = scan(device.port(), QStringLiteral("tiff"));
        ASSERT_EQ(tiff.startCode, 0) << tiff.startDescription.toStdString();
        EXPECT_EQ(tiff.pageCount, count);
        ASSERT_EQ(tiff.files.size(), 1);
        EXPECT_EQ(obj(tiff.files[0]).value("FileName").toString(), QStringLiteral("scan_1.tif"));
        const QVector<QImage> tiffRead = tiffPages(save(tiff.files[0], QStringLiteral("%1.tif").arg(source.name)));
        ASSERT_EQ(tiffRead.size(), count);
        // The TIFF pages are compared with the decoded source JPEGs; a mean under 1 of 255 allows
        // only small rounding differences.
        for (int i = 0; i < count; ++i)
            EXPECT_LT(meanDifference(tiffRead[i], pictureOf(source.bytes[i])), 1.0) << "page " << i + 1;

        const ScanResult jpeg = scan(device.port(), QStringLiteral("jpeg"));
        ASSERT_EQ(jpeg.startCode, 0) << jpeg.startDescription.toStdString();
        EXPECT_EQ(jpeg.pageCount, count);
        ASSERT_EQ(jpeg.files.size(), count);
        // JPEG delivery must return each page byte for byte, in order, one file per page.
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(jpeg.files[i].fileBytes, source.bytes[i]) << "page " << i + 1;
    }
}

TEST_F(DeviceDelivery, SamplePagesAreDistinctA4Pages)
{
    const QVector<SimServedFile> pages = SimSamplePages::make();
    ASSERT_EQ(pages.size(), 3);
    QVector<QImage> pictures;
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].name, QStringLiteral("page_%1.jpg").arg(i + 1));
        const simjpeg::Info info = simjpeg::inspect(pages[i]);
        EXPECT_TRUE(info.error.isEmpty()) << info.error.toStdString();
        // 827 by 1169 pixels at 100 dpi is an A4 sheet of 210 by 297 mm.
        EXPECT_EQ(info.dpi, 100);
        pictures << pictureOf(pages[i].data);
        EXPECT_EQ(pictures.last().size(), QSize(827, 1169));
    }
    // Each page differs from the others well beyond the JPEG noise.
    EXPECT_GT(meanDifference(pictures[0], pictures[1]), 2.0);
    EXPECT_GT(meanDifference(pictures[1], pictures[2]), 2.0);
    EXPECT_GT(meanDifference(pictures[0], pictures[2]), 2.0);
}

TEST_F(DeviceDelivery, PagesNoDocumentCanBeMadeOfAreRefusedByName)
{
    QImage small(40, 40, QImage::Format_RGB32);
    small.fill(Qt::white);
    // A valid picture in the wrong format, so only the format check can refuse it.
    const QByteArray png = [&] {
        QByteArray b;
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "PNG");
        return b;
    }();
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *format;
        const char *reason;
    };
    // A 40 by 40 JPEG cut to 100 bytes keeps its header but loses its data. 32000 by 32000 claims
    // 1.024 Gpixel against the 300 Mpixel limit.
    const Case cases[] = {
        {"a PNG", png, "pdf", "not a readable JPEG picture"},
        {"cut short", jpegOf(small).left(100), "tiff", "not a readable JPEG picture"},
        {"claiming 1 Gpixel", jpegbomb::claimingSize(QSize(32000, 32000)), "pdf", "more than 300 Mpixel"},
        // Decoded once per scan: refused at the 101st, not walked 10,000 times.
        {"10,000 scans", jpegbomb::manyScans(1024, 10000), "tiff", "more than 100 scans"},
        {"empty", QByteArray(), "pdf", "empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The good page comes first, so the test shows the refusal names the bad page and not
        // simply the first one.
        serve({SimServedFile::fromData(QStringLiteral("good.jpg"), jpegOf(small)),
               SimServedFile::fromData(QStringLiteral("bad.jpg"), c.bytes)});
        const ScanResult r = scan(device.port(), QString::fromLatin1(c.format));
        // The start itself is refused with code 1283, so no task runs and no file is served.
        EXPECT_EQ(r.startCode, 1283);
        EXPECT_TRUE(r.startDescription.startsWith(QStringLiteral("bad.jpg: "))) << r.startDescription.toStdString();
        EXPECT_TRUE(r.startDescription.contains(QLatin1String(c.reason))) << r.startDescription.toStdString();
        EXPECT_TRUE(r.files.isEmpty());
        // The pages as they are still go out when they are asked for.
        EXPECT_EQ(scan(device.port(), QStringLiteral("jpeg")).files.size(), 2);
    }
}

TEST_F(DeviceDelivery, PagesAsServedIgnoreTheFormat)
{
    // With AsServed the pages go out as they are, under their own names, even though a PDF is
    // asked for.
    serve(SimSamplePages::make(), kivsim::SimDelivery::AsServed);
    const ScanResult r = scan(device.port(), QStringLiteral("pdf"));
    ASSERT_EQ(r.startCode, 0);
    ASSERT_EQ(r.files.size(), 3);
    EXPECT_EQ(obj(r.files[0]).value("FileName").toString(), QStringLiteral("page_1.jpg"));
}
