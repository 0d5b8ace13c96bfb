// OCR with the real engine and the "chi_sim" model placed beside the program:
// rendered Chinese pages become a searchable PDF and a text file, read back
// with poppler's tools; a picture not read in full leaves nothing behind, and
// the worker answers each run once.
#include "docTestUtil.h"
#include "../support/endedProcess.h"
#include "jpegBomb.h"
#include "ocrTestUtil.h"

#include "ocr/ocrGenerator.h"
#include "textPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <new>
#include <QtTest/QTest>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cstring>

#include <functional>

#include <unistd.h>

namespace {

const QString kText = QStringLiteral("扫描测试 20240506");

class OcrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/chi_sim.traineddata")))
            << "the build places chi_sim.traineddata beside the programs";
        ASSERT_TRUE(dir.isValid());
    }

    QString page(const QString &name)
    {
        const QString file = dir.filePath(name);
        return renderTextPage(file, {kText}, QSize(1400, 300), 72) ? file : QString();
    }

    QString out(const QString &name) const { return dir.filePath(name); }

    // A page as a scan's TIFF holds it: 8-bit grey.
    QImage greyPage(const QStringList &lines, const QSize &size) const
    {
        return greyTextPage(dir.filePath(QStringLiteral("drawn.jpg")), lines, size, 72);
    }

    QTemporaryDir dir;
};

TEST_F(OcrTest, PagesOfOneTiffBecomeAsManyPdfPagesAndTheirTextInPageOrder)
{
    const QStringList numbers{QStringLiteral("31415926"), QStringLiteral("27182818"), QStringLiteral("16180339")};
    QVector<QImage> pages;
    for (const QString &number : numbers)
        pages << greyPage({QStringLiteral("扫描测试 ") + number}, QSize(1400, 300));
    ASSERT_FALSE(pages.first().isNull()) << "no CJK font installed";
    const QString tiff = out(QStringLiteral("Scan_1.tif"));
    ASSERT_TRUE(writeTiffPages(tiff, pages));

    OcrWorkerHarness harness;
    harness.start({tiff});
    ASSERT_TRUE(harness.waitForResult(240000));
    EXPECT_TRUE(harness.lastOk());

    const QString pdf = out(QStringLiteral("ocr_Scan_1.pdf"));
    EXPECT_TRUE(QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}))
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    // The text file holds every page, one after the other, split by page breaks.
    const QList<QByteArray> textPages = readFileBytes(out(QStringLiteral("ocr_Scan_1.txt"))).split('\f');
    ASSERT_EQ(textPages.size(), 3);
    for (int i = 0; i < numbers.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QString page = QString::number(i + 1);
        EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), page, QStringLiteral("-l"), page, pdf,
                                                          QStringLiteral("-")})
                        .contains(numbers.at(i).toUtf8()));
        EXPECT_TRUE(textPages.at(i).contains(numbers.at(i).toUtf8())) << textPages.at(i).toStdString();
    }
    EXPECT_EQ(filesIn(dir.path()),
              (QStringList{QStringLiteral("Scan_1.tif"), QStringLiteral("ocr_Scan_1.pdf"), QStringLiteral("ocr_Scan_1.txt")}));
}

// A blank page, as the back of a two-sided scan often is, is a page too.
TEST_F(OcrTest, ABlankPageIsRecognisedAsAnEmptyPage)
{
    const QImage text = greyPage({kText}, QSize(1400, 300));
    ASSERT_FALSE(text.isNull()) << "no CJK font installed";
    QImage blank = text;
    blank.fill(0xff);
    const QString tiff = out(QStringLiteral("Scan_1.tif"));
    ASSERT_TRUE(writeTiffPages(tiff, {text, blank}));
    ocrGenerator generator;
    ASSERT_EQ(generator.startOCR(tiff.toUtf8().constData(), out(QStringLiteral("ocr_Scan_1")).toUtf8().constData()),
              ocrGenerator::OcrDone);
    EXPECT_TRUE(QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {out(QStringLiteral("ocr_Scan_1.pdf"))}))
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    const QList<QByteArray> textPages = readFileBytes(out(QStringLiteral("ocr_Scan_1.txt"))).split('\f');
    ASSERT_EQ(textPages.size(), 2);
    EXPECT_TRUE(textPages.first().contains("20240506"));
    EXPECT_TRUE(textPages.last().trimmed().isEmpty());
}

// The page as a whole is laid out: text blocks far apart stay apart.
TEST_F(OcrTest, BlocksOfAPageAreKeptApart)
{
    const QString picture = out(QStringLiteral("scan.jpg"));
    ASSERT_TRUE(renderTextPage(picture,
                               {QStringLiteral("扫描测试 31415926"), QString(), QString(), QString(),
                                QStringLiteral("扫描测试 27182818")},
                               QSize(1400, 1000), 56))
        << "no CJK font installed";
    ocrGenerator generator;
    ASSERT_EQ(generator.startOCR(picture.toUtf8().constData(), out(QStringLiteral("ocr_scan")).toUtf8().constData()),
              ocrGenerator::OcrDone);
    const QString text = QString::fromUtf8(readFileBytes(out(QStringLiteral("ocr_scan.txt"))));
    // An empty line between the blocks.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("31415926[ \\t]*\\n[ \\t]*\\n[\\s\\S]*27182818")).match(text).hasMatch())
        << text.toStdString();
}

// A result without every page is a failure, and nothing that looks like a
// result is left: a page that does not decode, alone or at the end, a file that is no picture at all (the engine would have taken it as a
// list of other pictures to read), and JPEGs the JPEG gate refuses before the
// engine's reader decodes them (a minute of scans, 4 GB of claimed pixels).
TEST_F(OcrTest, APictureNotReadInFullIsAFailureWithNoOutputs)
{
    const QImage text = greyPage({kText}, QSize(1400, 300));
    ASSERT_FALSE(text.isNull()) << "no CJK font installed";
    const QImage unreadable = text.convertToFormat(QImage::Format_Grayscale16);
    const struct
    {
        const char *name;
        std::function<bool(const QString &folder, const QString &picture)> write;
    } cases[] = {
        {"damaged.tif", [&](const QString &, const QString &p) { return writeTiffPages(p, {unreadable}); }},
        {"lastpage.tif", [&](const QString &, const QString &p) { return writeTiffPages(p, {text, text, unreadable}); }},
        {"list.jpg",
         [&](const QString &folder, const QString &p) {
             const QString listed = folder + QStringLiteral("/listed.jpg");
             return text.save(listed) && writeFileBytes(p, listed.toUtf8() + '\n');
         }},
        {"scans.jpg",
         [](const QString &, const QString &p) { return writeFileBytes(p, jpegbomb::manyScans(8192, 10000)); }},
        {"claim.jpg",
         [](const QString &, const QString &p) {
             return writeFileBytes(p, jpegbomb::claimingSize(QSize(32000, 32000)));
         }},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        QTemporaryDir folder;
        const QString picture = folder.filePath(QString::fromLatin1(entry.name));
        ASSERT_TRUE(entry.write(folder.path(), picture));
        const QStringList inputs = filesIn(folder.path());
        const QString base = folder.filePath(QStringLiteral("ocr_") + QFileInfo(picture).baseName());
        ocrGenerator generator;
        // The picture claiming 4 GB of pixels is one too large to read.
        const bool tooLarge = std::strcmp(entry.name, "claim.jpg") == 0;
        EXPECT_EQ(generator.startOCR(picture.toUtf8().constData(), base.toUtf8().constData()),
                  tooLarge ? ocrGenerator::OcrPictureTooLarge : ocrGenerator::OcrPictureUnreadable);
        EXPECT_EQ(filesIn(folder.path()), inputs);
    }
}

// Memory running out while a picture is recognised (an allocation that
// throws, here from the stop check at the start of a page) ends that
// picture's run as a failure with no output, and the program goes on.
TEST_F(OcrTest, AnAllocationFailureIsAFailureWithNoOutputs)
{
    const QImage text = greyPage({kText}, QSize(1400, 300));
    ASSERT_FALSE(text.isNull()) << "no CJK font installed";
    const QString tiff = out(QStringLiteral("Scan_1.tif"));
    ASSERT_TRUE(writeTiffPages(tiff, {text, text}));
    const QStringList inputs = filesIn(dir.path());
    for (int failingCheck : {1, 2}) {
        SCOPED_TRACE(failingCheck);
        ocrGenerator generator;
        int checks = 0;
        generator.setStopRequest([&] {
            if (++checks == failingCheck)
                throw std::bad_alloc();
            return false;
        });
        EXPECT_EQ(generator.startOCR(tiff.toUtf8().constData(), out(QStringLiteral("ocr_Scan_1")).toUtf8().constData()),
                  ocrGenerator::OcrNoMemory);
        EXPECT_EQ(filesIn(dir.path()), inputs);
    }
}

// Memory that runs out on the worker's own thread (the test switch throws
// std::bad_alloc as an allocation would) is the run's one answer, naming
// memory and the picture, wherever it runs out: while a page is decoded,
// inside the recogniser's own guard, or in the worker before the
// recogniser has the picture, where only the worker's guard catches it. The
// outputs of the picture before stay, none of this one is left, and the
// worker answers its next run.
TEST_F(OcrTest, AnAllocationFailureOnTheWorkersThreadIsAnsweredAsMemory)
{
    QVector<QString> pictures;
    for (const char *name : {"first.jpg", "second.jpg"}) {
        pictures << page(QString::fromLatin1(name));
        ASSERT_FALSE(pictures.last().isEmpty()) << "no CJK font installed";
    }
    const QString &second = pictures.last();

    for (const char *failing : {"ocr:2", "ocrworker:2"}) {
        SCOPED_TRACE(failing);
        for (const QString &output : {QStringLiteral("ocr_first.pdf"), QStringLiteral("ocr_first.txt"),
                                      QStringLiteral("ocr_second.pdf"), QStringLiteral("ocr_second.txt")})
            QFile::remove(out(output));
        OcrWorkerHarness harness;
        qputenv("KIV_TEST_ALLOC_FAIL", failing);
        harness.start(pictures);
        const bool answered = harness.waitForResult(240000);
        qunsetenv("KIV_TEST_ALLOC_FAIL");
        ASSERT_TRUE(answered);
        EXPECT_FALSE(harness.lastOk());
        EXPECT_EQ(harness.lastReason(), ocrGenerator::OcrNoMemory);
        EXPECT_EQ(harness.lastFile(), second);
        EXPECT_EQ(filesIn(dir.path()), QStringList({QStringLiteral("first.jpg"), QStringLiteral("ocr_first.pdf"),
                                                    QStringLiteral("ocr_first.txt"), QStringLiteral("second.jpg")}));
        QCoreApplication::processEvents();
        EXPECT_FALSE(harness.waitForResult(500));
        EXPECT_EQ(harness.resultCount(), 1);

        harness.start({second});
        ASSERT_TRUE(harness.waitForResult(240000));
        EXPECT_TRUE(harness.lastOk());
        EXPECT_TRUE(readFileBytes(out(QStringLiteral("ocr_second.txt"))).contains("20240506"));
    }
}

// The window asks the worker to stop when it closes: the run ends without
// going on to the other pages and leaves no output of the picture.
TEST_F(OcrTest, AStopEndsTheRunWithNoOutputOfThePictureUnderWay)
{
    QStringList lines;
    for (int i = 0; i < 14; ++i)
        lines << kText;
    const QImage page = greyPage(lines, QSize(1400, 2000));
    ASSERT_FALSE(page.isNull()) << "no CJK font installed";
    const QString tiff = out(QStringLiteral("Scan_1.tif"));
    ASSERT_TRUE(writeTiffPages(tiff, {page, page, page}));

    OcrWorkerHarness harness;
    harness.start({tiff});
    // The run is under way once it writes anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return filesIn(dir.path()).size() > 1; }, 120000));
    harness.requestStop();
    ASSERT_TRUE(harness.waitForResult(60000));
    EXPECT_FALSE(harness.lastOk());
    EXPECT_EQ(harness.resultCount(), 1);
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("Scan_1.tif")});
}

// A page goes into its searchable PDF as it is shown: a CMYK page (whose
// file the engine's PDF writer cannot embed) and a page its Exif turns a
// quarter are recognised and embedded decoded, upright; an upright colour
// JPEG keeps its own bytes. Each PDF page has the shown page's shape, shows
// it as the page list does, and its text reads back.
TEST_F(OcrTest, CmykAndExifTurnedPagesBecomeUprightSearchablePdfs)
{
    const QString turned = out(QStringLiteral("turned.jpg"));
    const QString cmyk = out(QStringLiteral("cmyk.jpg"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KIV_TEST_DATA "/exif6_text_page.jpg"), turned));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KIV_TEST_DATA "/cmyk_text_page.jpg"), cmyk));
    // The turned page as OpenCV shows it, written upright without Exif.
    const QString upright = out(QStringLiteral("upright.jpg"));
    ASSERT_TRUE(cv::imwrite(upright.toStdString(), cv::imread(turned.toStdString(), cv::IMREAD_COLOR)));
    const struct
    {
        const char *name;
        QString picture;
        bool ownBytes;
    } cases[] = {
        {"upright", upright, true},
        {"turned", turned, false},
        {"cmyk", cmyk, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = out(QStringLiteral("ocr_") + QLatin1String(c.name));
        ocrGenerator generator;
        ASSERT_EQ(generator.startOCR(c.picture.toUtf8().constData(), base.toUtf8().constData()), ocrGenerator::OcrDone);
        const QString pdf = base + QStringLiteral(".pdf");
        EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains("20240506"));
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"))
                                                 .match(QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf})));
        ASSERT_TRUE(size.hasMatch());
        EXPECT_NEAR(size.captured(1).toDouble() / size.captured(2).toDouble(), 4.0, 0.05);
        const QString images = out(QStringLiteral("img_") + QLatin1String(c.name));
        runTool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), pdf, images});
        EXPECT_EQ(readFileBytes(images + QStringLiteral("-000.jpg")) == readFileBytes(c.picture), c.ownBytes);

        const QString rendered = out(QStringLiteral("page_") + QLatin1String(c.name));
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), pdf, rendered});
        const cv::Mat page = cv::imread((rendered + QStringLiteral(".png")).toStdString(), cv::IMREAD_COLOR);
        const cv::Mat shown = cv::imread(c.picture.toStdString(), cv::IMREAD_COLOR);
        ASSERT_FALSE(page.empty());
        cv::Mat scaled;
        cv::resize(page, scaled, shown.size(), 0, 0, cv::INTER_AREA);
        EXPECT_LT(cv::norm(scaled, shown, cv::NORM_L1) / double(shown.total() * 3), 8.0);
    }
}

TEST_F(OcrTest, PagesBecomeSearchablePdfAndTextWithOneResult)
{
    const QString a = page(QStringLiteral("a.jpg"));
    const QString b = page(QStringLiteral("b.jpg"));
    ASSERT_FALSE(a.isEmpty()) << "no CJK font installed";
    ASSERT_FALSE(b.isEmpty());

    OcrWorkerHarness harness;
    harness.start({a, b});
    ASSERT_TRUE(harness.waitForResult(240000));
    EXPECT_TRUE(harness.lastOk());
    EXPECT_EQ(harness.lastFile(), out(QStringLiteral("ocr_b.pdf")) + '\n' + out(QStringLiteral("ocr_b.txt")));

    for (const QString &base : {QStringLiteral("ocr_a"), QStringLiteral("ocr_b")}) {
        SCOPED_TRACE(base.toStdString());
        const QString pdf = out(base + QStringLiteral(".pdf"));
        EXPECT_TRUE(QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}))
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        EXPECT_TRUE(runTool(QStringLiteral("pdffonts"), {pdf}).contains("GlyphLessFont"));
        EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains("20240506"));
        EXPECT_TRUE(readFileBytes(out(base + QStringLiteral(".txt"))).contains("20240506"));
    }
    // No second answer follows.
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.waitForResult(500));
    EXPECT_EQ(harness.resultCount(), 1);
}

TEST_F(OcrTest, AFailedPictureEndsTheRunAndKeepsEarlierOutputs)
{
    const QString first = page(QStringLiteral("first.jpg"));
    ASSERT_FALSE(first.isEmpty());
    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));
    const QString third = page(QStringLiteral("third.jpg"));

    OcrWorkerHarness harness;
    harness.start({first, missing, third});
    ASSERT_TRUE(harness.waitForResult(240000));
    EXPECT_FALSE(harness.lastOk());
    // The picture that could not be read is named, not an output.
    EXPECT_EQ(harness.lastReason(), ocrGenerator::OcrPictureUnreadable);
    EXPECT_EQ(harness.lastFile(), missing);
    EXPECT_TRUE(QFile::exists(out(QStringLiteral("ocr_first.pdf"))));
    EXPECT_TRUE(QFile::exists(out(QStringLiteral("ocr_first.txt"))));
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("ocr_third.pdf"))));
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("ocr_third.txt"))));
    EXPECT_EQ(harness.resultCount(), 1);
}

TEST_F(OcrTest, TextFileThatCannotBeWrittenIsCodeThree)
{
    const QString picture = page(QStringLiteral("scan.jpg"));
    ASSERT_FALSE(picture.isEmpty());
    // A folder in the text file's place.
    ASSERT_TRUE(QDir().mkpath(out(QStringLiteral("ocr_scan.txt"))));
    ocrGenerator generator;
    EXPECT_EQ(generator.startOCR(picture.toUtf8().constData(), out(QStringLiteral("ocr_scan")).toUtf8().constData()),
              ocrGenerator::OcrTextFailed);
    // The PDF written before stays.
    EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {out(QStringLiteral("ocr_scan.pdf")), QStringLiteral("-")})
                    .contains("20240506"));
}

// A run removes the OCR temporaries that ended processes left in its folder,
// of any picture, and nothing else: not those of a process that runs, not a
// converter's, not a name without a process.
TEST_F(OcrTest, ARunRemovesWhatEndedProcessesLeftInItsFolder)
{
    const QString picture = page(QStringLiteral("Scan_1.jpg"));
    ASSERT_FALSE(picture.isEmpty()) << "no CJK font installed";
    const QString dead = QString::number(endedProcess());
    const struct
    {
        QString name;
        bool removed;
    } cases[] = {
        {QStringLiteral(".ocr_Scan_1.pdf.%1-abcdefgh.part.pdf").arg(dead), true},
        {QStringLiteral(".ocr_Scan_2.pdf.%1-abcdefgh.part.pdf").arg(dead), true},
        {QStringLiteral(".ocr_Scan_2.txt.%1-abcdefgh.part").arg(dead), true},
        {QStringLiteral(".ocr_Scan_1.pdf.1-abcdefgh.part.pdf"), false},
        {QStringLiteral(".ocr_Scan_1.pdf.%1-abcdefgh.part.pdf").arg(::getpid()), false},
        {QStringLiteral(".ocr_Scan_1.part.pdf"), false},
        {QStringLiteral(".Scan_1.jpg.%1-abcdefgh.part").arg(dead), false},
        {QStringLiteral("ocr_Scan_2.pdf.%1-abcdefgh.part.pdf").arg(dead), false},
    };
    for (const auto &c : cases)
        ASSERT_TRUE(writeFileBytes(out(c.name), "left"));

    ocrGenerator generator;
    ASSERT_EQ(generator.startOCR(picture.toUtf8().constData(), out(QStringLiteral("ocr_Scan_1")).toUtf8().constData()),
              ocrGenerator::OcrDone);
    for (const auto &c : cases)
        EXPECT_EQ(QFile::exists(out(c.name)), !c.removed) << c.name.toStdString();
    EXPECT_TRUE(readFileBytes(out(QStringLiteral("ocr_Scan_1.txt"))).contains("20240506"));
}

// A stop that comes before a file step (the one that clears ended processes'
// temporaries and starts the partial PDF, the one that names the results)
// lets the run write, name or remove nothing more; the partial PDF, while
// it grows, is hidden and named after this process.
TEST_F(OcrTest, AStopBeforeAFileStepLeavesTheFolderAsItIs)
{
    const QString picture = page(QStringLiteral("Scan_1.jpg"));
    ASSERT_FALSE(picture.isEmpty()) << "no CJK font installed";
    const QString stale = QStringLiteral(".ocr_Scan_1.pdf.%1-abcdefgh.part.pdf").arg(endedProcess());
    const QRegularExpression partial(
        QStringLiteral("^\\.ocr_Scan_1\\.pdf\\.%1-[a-z0-9]{8}\\.part\\.pdf$").arg(::getpid()));
    for (int stopBefore : {1, 2}) {
        SCOPED_TRACE(stopBefore);
        ASSERT_TRUE(writeFileBytes(out(stale), "left"));
        const QStringList before = filesIn(dir.path());
        ocrGenerator generator;
        int steps = 0;
        QStringList whileGrowing;
        generator.setOutputGate([&](const std::function<void()> &step) {
            if (++steps == 2)
                whileGrowing = filesIn(dir.path());
            if (steps >= stopBefore)
                return false;
            step();
            return true;
        });
        EXPECT_EQ(generator.startOCR(picture.toUtf8().constData(), out(QStringLiteral("ocr_Scan_1")).toUtf8().constData()),
                  ocrGenerator::OcrStopped);
        EXPECT_EQ(steps, stopBefore);
        if (stopBefore == 1) {
            EXPECT_EQ(filesIn(dir.path()), before);
        } else {
            // The first step ran: the stale file is gone, the partial PDF grew.
            EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("Scan_1.jpg")});
            ASSERT_EQ(whileGrowing.size(), 2) << whileGrowing.join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(partial.match(whileGrowing.first()).hasMatch()) << whileGrowing.first().toStdString();
        }
    }
}

} // namespace
