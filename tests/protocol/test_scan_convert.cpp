// What the scan task makes of the received files: PDF pages rendered to JPEG
// by Ghostscript (the real one, and stand-ins that record their arguments or
// fail), BMP and PNG from JPEG, the Hb7 family's TIFF pages, PDF assembly
// and 1200-dpi enlargement, and the show-all-devices PDF. A conversion that
// fails keeps what was received and tells the user.
#include "jpegBomb.h"
#include "scanFixtureFiles.h"
#include "scanTestSupport.h"
#include "shippedStartup.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QStandardPaths>

using namespace kivsim;

namespace {

// Looked up once on the PATH when the tests load; tests that need the real tools skip when either
// is missing.
const QString kRealGs = QStandardPaths::findExecutable(QStringLiteral("gs"));
const QString kRealPdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));

// Plain files only, sorted by name, so a folder can be compared with an ordered list and any
// leftover received page or PDF fails the comparison.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The PDF-to-JPEG rendering on its own, on a controller without a device.
class PdfToJpeg : public ::testing::Test
{
protected:
    // English is set so the recorded message texts match the strings the tests look for; the empty
    // first argument gives the controller without a device, so only the local conversion code
    // runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        wekCommon::setLanguageShow(QStringLiteral("english"));
        controller = std::make_unique<protocolClient>(QString(), nullptr);
        recorder = std::make_unique<scanRecorder>(controller.get());
    }
    // Writes a smallPdf of the given page count as page.pdf, creating the folder first since its
    // name may carry "%" or blanks; EXPECT is used because gtest's ASSERT cannot be used in a
    // function that returns a value.
    QString pdfIn(const QString &folder, int pages = 2)
    {
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("page.pdf"));
        EXPECT_TRUE(writeFile(path, smallPdf(pages)));
        return path;
    }
    // The conversion reports through queued signals; sending the posted events makes those
    // messages reach the recorder before the test reads it.
    QVector<QString> convert(const QString &pdf, const QString &resolution = QStringLiteral("150"))
    {
        auto result = controller->convertPdfToJpg(pdf, resolution);
        QCoreApplication::sendPostedEvents();
        return result;
    }

    QTemporaryDir dir;
    std::unique_ptr<protocolClient> controller;
    std::unique_ptr<scanRecorder> recorder;
};

TEST_F(PdfToJpeg, RealGhostscriptRendersEveryPageAndDropsThePdf)
{
    if (kRealGs.isEmpty() || kRealPdfinfo.isEmpty())
        GTEST_SKIP() << "gs or pdfinfo missing (packages ghostscript, poppler-utils)";
    // "%" and a blank in the folder: both reach Ghostscript unharmed.
    const QString folder = dir.filePath(QStringLiteral("a%d %s b"));
    const QString pdf = pdfIn(folder);

    // Pages are named page_N.jpg, numbered from 1, in the PDF's own folder.
    const QVector<QString> pages = convert(pdf);

    ASSERT_EQ(pages, QVector<QString>({folder + "/page_1.jpg", folder + "/page_2.jpg"}))
        << recorder->all().toStdString();
    for (const QString &page : pages)
        EXPECT_FALSE(QImage(page).isNull()) << page.toStdString();
    // On success the PDF is deleted and no message is emitted.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(recorder->count(QStringLiteral("message(")), 0);
}

TEST_F(PdfToJpeg, GhostscriptGetsOneAbsoluteArgumentEach)
{
    const QString args = dir.filePath(QStringLiteral("gs.args"));
    // The folder "100%" appears in the expected output argument as "100%%", so Ghostscript reads
    // that percent sign literally and not as the page-number field of page_%d.
    const QString folder = dir.filePath(QStringLiteral("100%"));
    const QString pdf = pdfIn(folder);
    programPath path(dir.filePath(QStringLiteral("bin")));
    // The stand-in "renders" both pages; pdfinfo counts them.
    path.recorder(QStringLiteral("gs"), args,
                  "touch() { : > \"$1\"; }\ntouch '" + folder.toLocal8Bit() + "/page_1.jpg'\ntouch '"
                      + folder.toLocal8Bit() + "/page_2.jpg'\n");
    path.script(QStringLiteral("pdfinfo"), "printf 'Title: x\\nPages:          2\\n'\n");

    // A relative path in: absolute paths out, so no argument reads as an option.
    const QString relative = QDir::current().relativeFilePath(pdf);
    const QVector<QString> pages = convert(relative, QStringLiteral("300"));

    // Nine arguments, one each: resolution "300" becomes -r300, and the relative input comes out
    // as the absolute pdf path, which cannot be taken for an option.
    EXPECT_EQ(fileLines(args),
              QStringList({"-dSAFER", "-dBATCH", "-dNOPAUSE", "-r300", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
                           "-sDEVICE=jpeg", "-sOutputFile=" + dir.filePath("100%%") + "/page_%d.jpg", pdf}));
    EXPECT_EQ(pages.size(), 2);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PdfToJpeg, FailuresKeepThePdfListOnlyWhatExistsAndTellTheUser)
{
    const struct
    {
        const char *what;
        const char *gs;      // stand-in body, or null: no gs at all
        const char *pdfinfo; // stand-in body, or null: no pdfinfo at all
        int pages;           // pages handed back
        const char *problem;
    } cases[] = {
        {"pdfinfo without a page line", "touch() { : > \"$1\"; }\n", "printf 'Title: x\\n'\n", 0,
         "pdfinfo gave no page count"},
        {"no gs", nullptr, "printf 'Pages: 2\\n'\n", 0, "gs could not be started"},
        {"no pdfinfo", "exit 0\n", nullptr, 0, "pdfinfo could not be started"},
        {"gs fails half-way", "exit 1\n", "printf 'Pages:   2\\n'\n", 1, "gs wrote 1 of 2 pages"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QStringLiteral("case%1").arg(++n));
        const QString pdf = pdfIn(folder);
        // For the half-way case one page is written beforehand, standing for the page gs wrote
        // before exiting with 1; the result lists that page only, as "1 of 2".
        if (c.pages == 1)
            writeFile(folder + "/page_1.jpg", "x");
        programPath path(dir.filePath(QStringLiteral("bin%1").arg(n)));
        if (c.gs)
            path.script(QStringLiteral("gs"), c.gs);
        if (c.pdfinfo)
            path.script(QStringLiteral("pdfinfo"), c.pdfinfo);
        recorder->clear();

        // In every case the PDF stays, every page returned exists, and exactly one message names
        // the problem and the PDF's path.
        const QVector<QString> pages = convert(pdf);

        EXPECT_EQ(pages.size(), c.pages);
        for (const QString &page : pages)
            EXPECT_TRUE(QFile::exists(page));
        EXPECT_TRUE(QFile::exists(pdf));
        ASSERT_EQ(recorder->count(QStringLiteral("message(")), 1) << recorder->all().toStdString();
        EXPECT_TRUE(recorder->events.first().contains(QString::fromUtf8(c.problem))) << recorder->all().toStdString();
        EXPECT_TRUE(recorder->events.first().contains(pdf));
    }
}

// Traced per case: the count comes from the first line holding "Pages:", even one that begins with
// another key (5, not 9); the first number after it counts (3 in "3 (of 4)"); no number, no such
// line or the eight-digit count give 0.
TEST_F(PdfToJpeg, PageCountIsTheLastNumberOnThePagesLine)
{
    const struct
    {
        const char *output;
        int pages;
    } cases[] = {
        {"Title: x\\nPages:          7\\nEncrypted: no\\n", 7},
        {"Pages: 3 (of 4)\\n", 3},
        {"Pages: none\\n", 0},
        {"Producer: Pages: 5 \\nPages: 9\\n", 5},
        {"Title: x\\n", 0},
        {"Pages: 99999999\\n", 0},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        programPath path(dir.filePath(QStringLiteral("bin%1").arg(++n)));
        path.script(QStringLiteral("pdfinfo"), "printf '" + QByteArray(c.output) + "'\n");
        EXPECT_EQ(controller->getPdfPages(dir.filePath(QStringLiteral("any.pdf"))), c.pages);
    }
}

// Conversions after a scan of the simulated device.
class ScanConversion : public networkScanFixture
{
protected:
    // Sets the simulated device to serve these files to the next scan.
    void serve(const QVector<SimServedFile> &files) { device.setScanScript(servingScript(files)); }
    // Encodes a width by height picture of one shade in the given format; different shades keep
    // the pages apart.
    SimServedFile picture(const QString &name, const QString &format, int shade, int width = 64, int height = 48)
    {
        return SimServedFile::fromData(name, pictureBytes(dir.path(), format, width, height, shade));
    }
    // Redirects outDir, the folder the fixture's scans write into, and creates it.
    QString scanInto(const QString &folderName)
    {
        outDir = dir.filePath(folderName);
        QDir().mkpath(outDir);
        return outDir;
    }
};

// A monochrome JPEG request is sent to the device as pdf, then rendered to page_N.jpg with
// Ghostscript, leaving no PDF in a folder whose name holds "%d".
TEST_F(ScanConversion, MonochromeJpegComesAsPdfAndLeavesAsPages)
{
    if (kRealGs.isEmpty() || kRealPdfinfo.isEmpty())
        GTEST_SKIP() << "gs or pdfinfo missing (packages ghostscript, poppler-utils)";
    serve({SimServedFile::fromData("scan_0001.pdf", smallPdf(2))});
    makeController();
    const QString folder = scanInto(QStringLiteral("out%d"));
    KivScannerParam record = scanRecord();
    record.ColorMode = QStringLiteral("monochrome");
    record.Resolution = 100;

    const QVector<QString> files = scan(record);

    EXPECT_EQ(lastStart().value("FileFormat").toString(), "pdf");
    ASSERT_EQ(files, QVector<QString>({folder + "/page_1.jpg", folder + "/page_2.jpg"}))
        << recorder->all().toStdString();
    EXPECT_EQ(namesIn(folder), QStringList({"page_1.jpg", "page_2.jpg"}));
    // Afterwards the stored request is back to jpeg and the PDF-to-JPEG flag is cleared, so the
    // next scan asks for what the user chose.
    EXPECT_EQ(protocolClientTestAccess::request(controller.get())->FileFormat, "jpeg");
    EXPECT_FALSE(protocolClientTestAccess::pdfToJpg(controller.get()));
}

TEST_F(ScanConversion, ColourJpegAfterAFailedMonochromeScanRunsNoGhostscript)
{
    const QString args = dir.filePath(QStringLiteral("gs.args"));
    programPath path(dir.filePath(QStringLiteral("bin")));
    path.recorder(QStringLiteral("gs"), args);
    makeController();
    SimScanScript refused = servingScript({});
    // A start error makes the monochrome scan fail early; the request must still return to jpeg,
    // as checked next.
    refused.startError = {14, QStringLiteral("bad"), QStringLiteral("d")};
    device.setScanScript(refused);
    KivScannerParam record = scanRecord();
    record.ColorMode = QStringLiteral("monochrome");
    EXPECT_TRUE(scan(record).isEmpty());
    EXPECT_EQ(protocolClientTestAccess::request(controller.get())->FileFormat, "jpeg");

    // The following colour scan asks for jpeg, returns the page as received, and never starts gs.
    serve({picture("scan_0001.jpg", "jpg", 10)});
    record.ColorMode = QStringLiteral("fullcolor");
    const QVector<QString> files = scan(record);

    EXPECT_EQ(files, QVector<QString>({outDir + "/page_0001.jpg"}));
    EXPECT_EQ(lastStart().value("FileFormat").toString(), "jpeg");
    EXPECT_FALSE(QFile::exists(args));
}

TEST_F(ScanConversion, BmpAndPngAreWrittenBesideEachPage)
{
    for (const QString &format : {QStringLiteral("bmp"), QStringLiteral("png")}) {
        SCOPED_TRACE(format.toStdString());
        // Two JPEGs are received and each is converted to the chosen format; the received JPEGs do
        // not stay in the folder.
        serve({picture("scan_0001.jpg", "jpg", 10), picture("scan_0002.jpg", "jpg", 200)});
        makeController();
        // A dot in the folder's name does not cut the file names short.
        const QString folder = scanInto(QStringLiteral("scans.v1-") + format);
        KivScannerParam record = scanRecord(format);

        const QVector<QString> files = scan(record);

        // The device is asked for jpeg whatever picture format was chosen; the conversion happens
        // afterwards.
        EXPECT_EQ(lastStart().value("FileFormat").toString(), "jpeg");
        ASSERT_EQ(files, QVector<QString>({folder + "/page_0001." + format, folder + "/page_0002." + format}));
        EXPECT_EQ(namesIn(folder), QStringList({"page_0001." + format, "page_0002." + format}));
        // Conversion keeps the 64 by 48 size of the served picture.
        EXPECT_EQ(pictureSize(files[0]), QSize(64, 48));
        EXPECT_EQ(recorder->count(QStringLiteral("message(")), 0);
        // Each format gets a fresh controller; the loopback override is set to this device's port
        // again so the next makeController connects to it.
        TearDown();
        kivDevicePort::setLoopbackOverride(device.port());
    }
}

// A page its Exif turns a quarter is written upright, as the page list
// shows it (the PNG has no orientation to apply).
TEST_F(ScanConversion, ExifTurnedPageIsConvertedUpright)
{
    QFile turned(QStringLiteral(KIV_TEST_DATA "/exif6_text_page.jpg"));
    ASSERT_TRUE(turned.open(QIODevice::ReadOnly));
    serve({SimServedFile::fromData("scan_0001.jpg", turned.readAll())});
    makeController();
    const QString folder = scanInto(QStringLiteral("turned"));

    KivScannerParam record = scanRecord(QStringLiteral("png"));
    const QVector<QString> files = scan(record);

    ASSERT_EQ(files, QVector<QString>({folder + "/page_0001.png"}));
    // OpenCV's imread applies the Exif orientation by default, so this is the page upright; the
    // converted PNG must match it in size (640 by 160) and differ by at most 4 in any channel.
    const cv::Mat shown = cv::imread(turned.fileName().toStdString(), cv::IMREAD_COLOR);
    const cv::Mat converted = cv::imread(files[0].toStdString(), cv::IMREAD_COLOR);
    ASSERT_EQ(converted.size(), cv::Size(640, 160));
    EXPECT_LE(cv::norm(converted, shown, cv::NORM_INF), 4);
}

// 600-dpi A4 pages whose JPEG decoder keeps every coefficient (199 MiB in
// 4:4:4), progressive and in one scan per component, are converted whole.
TEST_F(ScanConversion, A4PagesThatKeepTheirCoefficientsAreConvertedWhole)
{
    // 600 dpi A4 is 4960 by 7016 pixels (210 mm and 297 mm at 600/25.4 dots per mm); three
    // full-size components at two bytes per coefficient give 4960 × 7016 × 3 × 2 = 208,796,160
    // bytes, about 199 MiB.
    const QSize a4(4960, 7016);
    // One page is progressive and one has a scan per component, so both multi-scan layouts are
    // covered.
    serve({SimServedFile::fromData("scan_0001.jpg", jpegbomb::flatPicture(a4, 3, jpegbomb::Scans::Progressive)),
           SimServedFile::fromData("scan_0002.jpg", jpegbomb::flatPicture(a4, 3, jpegbomb::Scans::Separate))});
    makeController();
    const QString folder = scanInto(QStringLiteral("a4"));

    KivScannerParam record = scanRecord(QStringLiteral("png"));
    const QVector<QString> files = scan(record);

    // Both pages come back converted at full size; neither is refused for the memory it needs.
    ASSERT_EQ(files, QVector<QString>({folder + "/page_0001.png", folder + "/page_0002.png"}))
        << recorder->all().toStdString();
    for (const QString &file : files)
        EXPECT_EQ(pictureSize(file), a4) << file.toStdString();
}

// Not a picture, and a JPEG of 10,001 scans that a decoder would walk for a
// minute: the JPEG gate refuses it before decoding.
TEST_F(ScanConversion, PageThatCannotBeConvertedIsKeptAndListed)
{
    // A good page, a text file named .jpg and the many-scan JPEG: only the first can become a PNG.
    serve({picture("scan_0001.jpg", "jpg", 10), SimServedFile::fromData("scan_0002.jpg", "not a picture"),
           SimServedFile::fromData("scan_0003.jpg", jpegbomb::manyScans(8192, 10000))});
    makeController();
    const QString folder = scanInto(QStringLiteral("broken"));
    KivScannerParam record = scanRecord(QStringLiteral("png"));

    // The timer bounds the whole scan, so a decoder walking the many-scan file would exceed it.
    QElapsedTimer clock;
    clock.start();
    const QVector<QString> files = scan(record);
    // Generous for a loaded or sanitizer machine.
    EXPECT_LT(clock.elapsed(), 20000);

    // Pages that fail keep their received .jpg name and stay listed in page order beside the
    // converted one.
    EXPECT_EQ(files, QVector<QString>({folder + "/page_0001.png", folder + "/page_0002.jpg", folder + "/page_0003.jpg"}));
    EXPECT_EQ(namesIn(folder), QStringList({"page_0001.png", "page_0002.jpg", "page_0003.jpg"}));
    // Exactly one conversion-failed message, naming both failed pages.
    ASSERT_EQ(recorder->events.filter(QStringLiteral("message(File conversion failed (JPEG -> PNG)")).size(), 1)
        << recorder->all().toStdString();
    const QString message = recorder->events.filter(QStringLiteral("message(")).first();
    EXPECT_TRUE(message.contains("page_0002.jpg"));
    EXPECT_TRUE(message.contains("page_0003.jpg"));
}

// Two PDFs are received; the one handed back is the first, named doc.pdf from the record's
// FileName.
TEST_F(ScanConversion, NonHb7PdfOrTiffHandsBackTheFirstFileOnly)
{
    serve({SimServedFile::fromData("scan_0001.pdf", smallPdf(1)), SimServedFile::fromData("scan_0002.pdf", smallPdf(1))});
    makeController();
    const QString folder = scanInto(QStringLiteral("pdf"));
    KivScannerParam record = scanRecord(QStringLiteral("pdf"));
    record.FileName = QStringLiteral("doc");

    const QVector<QString> files = scan(record);

    EXPECT_EQ(lastStart().value("FileFormat").toString(), "pdf");
    EXPECT_EQ(files, QVector<QString>({folder + "/doc.pdf"}));
}

class Hb7Conversion : public ScanConversion
{
protected:
    // The Hb7 model list is set for each test and cleared in TearDown before the base fixture's,
    // so later tests see a general device.
    void SetUp() override
    {
        ScanConversion::SetUp();
        wekCommon::setHb7(QStringLiteral("%Quelmar.M1%"));
        // The controller's first contact may rename the device from the
        // configuration reply before the scan ends: it stays the Hb7 model.
        device.setReplyFields(kivsim::simtype::kGetConfig, QJsonObject{{"DeviceName", "M1.x"}});
    }
    void TearDown() override
    {
        wekCommon::setHb7(QString());
        ScanConversion::TearDown();
    }
};

// The 60 by 40 TIFF requested at 1200 dpi: the device is asked for 600, the page becomes
// page_0001_1.jpg, and doubling gives 120 by 80; the TIFF itself does not remain.
TEST_F(Hb7Conversion, TiffIsSplitIntoJpegPagesAndEnlargedFor1200Dpi)
{
    serve({picture("scan_0001.tif", "tif", 40, 60, 40)});
    makeController();
    const QString folder = scanInto(QStringLiteral("tif"));
    KivScannerParam record = scanRecord(QStringLiteral("jpeg"));
    record.Resolution = 1200;

    const QVector<QString> files = scan(record);

    EXPECT_EQ(lastStart().value("Resolution").toInt(), 600);
    ASSERT_EQ(files, QVector<QString>({folder + "/page_0001_1.jpg"})) << recorder->all().toStdString();
    EXPECT_EQ(namesIn(folder), QStringList({"page_0001_1.jpg"}));
    EXPECT_EQ(pictureSize(files[0]), QSize(120, 80));
}

TEST_F(Hb7Conversion, TiffThatCannotBeSplitIsKept)
{
    // Bytes that start like a TIFF but cannot be split: the .tif is kept under its received name,
    // with one conversion-failed message.
    serve({SimServedFile::fromData("scan_0001.tif", "II*\0broken")});
    makeController();
    const QString folder = scanInto(QStringLiteral("badtif"));
    KivScannerParam record = scanRecord(QStringLiteral("jpeg"));

    const QVector<QString> files = scan(record);

    EXPECT_EQ(files, QVector<QString>({folder + "/page_0001.tif"}));
    EXPECT_EQ(recorder->events.filter(QStringLiteral("message(File conversion failed (TIFF -> JPEG)")).size(), 1)
        << recorder->all().toStdString();
}

TEST_F(Hb7Conversion, PdfIsAssembledFromTheJpegPages)
{
    // For Hb7 a PDF request asks the device for jpeg and joins the two pages into one
    // page_0001.pdf; the JPEGs do not remain.
    serve({picture("scan_0001.jpg", "jpg", 10), picture("scan_0002.jpg", "jpg", 200)});
    makeController();
    const QString folder = scanInto(QStringLiteral("hb7pdf"));
    KivScannerParam record = scanRecord(QStringLiteral("pdf"));

    const QVector<QString> files = scan(record);

    EXPECT_EQ(lastStart().value("FileFormat").toString(), "jpeg");
    ASSERT_EQ(files, QVector<QString>({folder + "/page_0001.pdf"})) << recorder->all().toStdString();
    EXPECT_EQ(namesIn(folder), QStringList({"page_0001.pdf"}));
    EXPECT_TRUE(fileBytes(files[0]).startsWith("%PDF"));
}

TEST_F(Hb7Conversion, TiffIsEnlargedInPlaceFor1200Dpi)
{
    // A TIFF request at 1200 dpi stays one file, its 50 by 30 page doubled to 100 by 60.
    serve({picture("scan_0001.tif", "tif", 40, 50, 30)});
    makeController();
    const QString folder = scanInto(QStringLiteral("tiff1200"));
    KivScannerParam record = scanRecord(QStringLiteral("tiff"));
    record.Resolution = 1200;

    const QVector<QString> files = scan(record);

    ASSERT_EQ(files.size(), 1) << recorder->all().toStdString();
    EXPECT_EQ(pictureSize(files[0]), QSize(100, 60));
}

TEST_F(ScanConversion, ShowAllDevicesJoinsPicturesIntoOnePdf)
{
    // With show-all-devices on, a picture received for a PDF request becomes page.pdf and the
    // picture is not kept.
    wekCommon::setShowAllDevices(QStringLiteral("yes"));
    // The device sends a picture for a PDF request: it becomes the PDF.
    serve({picture("scan_0001.jpg", "jpg", 10)});
    makeController();
    const QString pictures = scanInto(QStringLiteral("showall"));
    KivScannerParam record = scanRecord(QStringLiteral("pdf"));
    QVector<QString> files = scan(record);
    ASSERT_EQ(files, QVector<QString>({pictures + "/page.pdf"})) << recorder->all().toStdString();
    EXPECT_EQ(namesIn(pictures), QStringList({"page.pdf"}));

    // A PDF from the device is handed back as it is, without complaint.
    serve({SimServedFile::fromData("scan_0001.pdf", smallPdf(1))});
    // A new folder and a cleared recorder make the second scan's files and messages stand alone.
    const QString pdfs = scanInto(QStringLiteral("showallpdf"));
    recorder->clear();
    files = scan(record);
    EXPECT_EQ(files, QVector<QString>({pdfs + "/page.pdf"}));
    EXPECT_EQ(recorder->count(QStringLiteral("message(")), 0) << recorder->all().toStdString();
    wekCommon::setShowAllDevices(QStringLiteral("no"));
}

// Every file format the shipped configuration offers, for the general and the
// colour devices, and the "jpg" of older settings files: the device is asked
// in its own word and a 3-page scan comes back whole, a picture format page by
// page, a document as the one file the device made.
TEST_F(ScanConversion, EveryShippedFileFormatComesBackWhole)
{
    QTemporaryDir appDir;
    // The configuration and scan-setting paths are saved before the shipped start-up and put back
    // after it, so later tests do not read its copies.
    const QString cfgBefore = wekCommon::getCfgFilePath();
    const QString scanSetBefore = wekCommon::getScanSetParFilePath();
    ASSERT_TRUE(startWithShippedConfig(appDir.path()));
    // The copies go with this test.
    wekCommon::setCfgFilePath(cfgBefore);
    wekCommon::setScanSetParFilePath(scanSetBefore);
    // "jpg" from older settings files starts the list; both shipped lists are split on '%', empty
    // parts dropped, and each word added once.
    QStringList words{QStringLiteral("jpg")};
    for (const QString &list : {wekCommon::getOriFileFormat(), wekCommon::getOriFileFormatColor()}) {
        for (const QString &word : list.split(QLatin1Char('%'), Qt::SkipEmptyParts))
            if (!words.contains(word))
                words << word;
    }
    // Start-up published the model lists too; these scans are of a general device.
    wekCommon::setHb7(QString());
    wekCommon::setShowAllDevices(QStringLiteral("no"));

    // How the device delivers a 3-page scan for each word: three JPEG files, one three-page TIFF,
    // or one three-page PDF.
    enum Delivery { ThreePictures, ThreePageTiff, ThreePagePdf };
    const struct
    {
        const char *word;
        const char *asked; // the device's word
        Delivery delivery;
    } known[] = {
        {"jpeg", "jpeg", ThreePictures},       {"jpg", "jpeg", ThreePictures},
        {"tiff", "tiff", ThreePageTiff},       {"pdf", "pdf", ThreePagePdf},
        {"encrypt_pdf", "encrypt_pdf", ThreePagePdf}, {"compact_pdf", "compact_pdf", ThreePagePdf},
        {"ocr_pdf", "ocr_pdf", ThreePagePdf},
    };
    // The TIFF fixture is written once: three 60 by 40 pages (cv::Mat takes rows first) in
    // different colours.
    const QString tiffFixture = dir.filePath(QStringLiteral("three.tif"));
    {
        std::vector<cv::Mat> pages;
        for (int shade : {20, 120, 220})
            pages.emplace_back(40, 60, CV_8UC3, cv::Scalar(shade, 80, 160));
        ASSERT_TRUE(cv::imwritemulti(tiffFixture.toStdString(), pages));
    }

    for (const QString &word : qAsConst(words)) {
        SCOPED_TRACE(word.toStdString());
        // Every word must be in the table; a shipped format the table lacks fails the test.
        const auto *c = std::find_if(std::begin(known), std::end(known),
                                     [&word](const auto &k) { return word == QLatin1String(k.word); });
        ASSERT_NE(c, std::end(known)) << "a word the scan task does not know";
        switch (c->delivery) {
        case ThreePictures:
            serve({picture("scan_0001.jpg", "jpg", 10), picture("scan_0002.jpg", "jpg", 110),
                   picture("scan_0003.jpg", "jpg", 210)});
            break;
        case ThreePageTiff:
            serve({SimServedFile::fromPath(tiffFixture)});
            break;
        case ThreePagePdf:
            serve({SimServedFile::fromData("scan_0001.pdf", smallPdf(3))});
            break;
        }
        makeController();
        const QString folder = scanInto(QStringLiteral("shipped-") + word);
        KivScannerParam record = scanRecord(word);

        const QVector<QString> files = scan(record);

        // The start frame carries the device's word, so "jpg" is asked as "jpeg".
        EXPECT_EQ(lastStart().value("FileFormat").toString(), QLatin1String(c->asked));
        if (c->delivery == ThreePictures) {
            EXPECT_EQ(files, QVector<QString>({folder + "/page_0001.jpg", folder + "/page_0002.jpg",
                                               folder + "/page_0003.jpg"}))
                << recorder->all().toStdString();
        } else {
            // A document comes back as one file: the TIFF with its three pages, the PDF byte for
            // byte as served.
            ASSERT_EQ(files.size(), 1) << recorder->all().toStdString();
            if (c->delivery == ThreePageTiff) {
                std::vector<cv::Mat> pages;
                EXPECT_TRUE(cv::imreadmulti(files[0].toStdString(), pages));
                EXPECT_EQ(pages.size(), 3u);
            } else {
                EXPECT_EQ(fileBytes(files[0]), smallPdf(3));
            }
        }
        EXPECT_EQ(recorder->count(QStringLiteral("message(")), 0) << recorder->all().toStdString();
        // A fresh controller per word, reconnected to the same simulated device.
        TearDown();
        kivDevicePort::setLoopbackOverride(device.port());
    }
    // The default list of a missing configuration is among them.
    for (const char *word : {"pdf", "tiff", "jpeg"})
        EXPECT_TRUE(words.contains(QLatin1String(word))) << word;
}

} // namespace
