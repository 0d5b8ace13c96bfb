// OCR of pages the program accepts but that are far larger than recognition
// can take whole: a 1200-dpi A3-sized colour page (17000 x 17000, just under
// the page cap) as a JPEG and as an LZW TIFF is recognised reduced, and a
// file claiming ten thousand such pages is refused from its headers. Each
// run clicks the OCR button of a window in a child process; the test reads
// the child's peak and its result box.
#include "childPeak.h"
#include "convertFixtures.h"
#include "largePictures.h"
#include "mainwindowTestAccess.h"
#include "ocrClickFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {
const QSize kLargePage(17000, 17000);
// Recognising the page whole needed 5.7 GB.
constexpr double kMaxPeakMiB = 2500;
// Words of the text the large pages hold ("KivScanner 2026 scan of a large
// page 0123456789", largePictures.h) that recognition must find.
const char *const kPageWords[] = {"2026", "0123456789", "large"};
constexpr int kChildTimeoutMs = 540000;
} // namespace

// The child: the OCR button for the picture in the first argument, named as
// the second. Reports the result box.
class OcrLargeChild : public OcrClickTest
{
};

TEST_F(OcrLargeChild, Click)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by the OcrLarge cases in a child process";
    const QStringList args = childpeak::args();
    ASSERT_GE(args.size(), 2);
    ASSERT_TRUE(QFile::copy(args.at(0), scanPath(args.at(1))));
    scanned({args.at(1)});
    click();
    const bool answered = QTest::qWaitFor(
        [&] {
            return !boxesStartingWith(QStringLiteral("tip|")).isEmpty()
                   || !boxesStartingWith(QStringLiteral("message|")).isEmpty();
        },
        kChildTimeoutMs - 60000);
    childpeak::report(QStringLiteral("answered %1").arg(answered));
    for (const QString &box : boxes.seen)
        childpeak::report(QStringLiteral("box ") + box);
    QFile text(scanPath(QStringLiteral("ocr_Scan_1.txt")));
    if (text.open(QIODevice::ReadOnly))
        childpeak::report(QStringLiteral("text ") + QString::fromUtf8(text.readAll()).simplified());
    childpeak::reportPeak();
}

class OcrLarge : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        ASSERT_TRUE(largepictures::writeColourJpeg(folder->filePath(QStringLiteral("large.jpg")), kLargePage));
        ASSERT_TRUE(largepictures::writeColourTiff(folder->filePath(QStringLiteral("large.tif")), kLargePage, 16));
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static childpeak::Run click(const QString &picture, const QString &name)
    {
        return childpeak::run(QStringLiteral("OcrLargeChild.Click"), {picture, name}, kChildTimeoutMs);
    }

    // The run ended by itself and the user was told: the result, or that no
    // result was made.
    static void expectAnswered(const childpeak::Run &run)
    {
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_GE(run.lines.size(), 2) << run.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(run.lines.at(0), QStringLiteral("answered 1"));
        EXPECT_TRUE(run.lines.at(1).startsWith(QStringLiteral("box tip|ocr "))
                    || run.lines.at(1).startsWith(QStringLiteral("box message|ocr ")))
            << run.lines.at(1).toStdString();
    }

    static QTemporaryDir *folder;
};

QTemporaryDir *OcrLarge::folder = nullptr;

TEST_F(OcrLarge, AVeryLargeColourPageIsRecognisedWithinBoundedMemory)
{
    for (const char *name : {"large.jpg", "large.tif"}) {
        SCOPED_TRACE(name);
        const childpeak::Run run = click(folder->filePath(QString::fromLatin1(name)), QStringLiteral("Scan_1.") + QString::fromLatin1(name).section(QLatin1Char('.'), 1));
        expectAnswered(run);
        std::printf("%s: peak %.0f MiB, %.1f s, %s, %s\n", name, run.peakMiB, run.seconds,
                    qPrintable(run.lines.value(1)), qPrintable(run.lines.value(2)));
        // Recognised at the reduced size, not refused: the result box, and the
        // page's known text in the text file.
        EXPECT_TRUE(run.lines.value(1).startsWith(QStringLiteral("box tip|ocr "))) << run.lines.value(1).toStdString();
        ASSERT_TRUE(run.lines.value(2).startsWith(QStringLiteral("text "))) << run.lines.value(2).toStdString();
        for (const char *word : kPageWords)
            EXPECT_TRUE(run.lines.value(2).contains(QLatin1String(word))) << word << " in " << run.lines.value(2).toStdString();
#ifndef __SANITIZE_ADDRESS__
        EXPECT_LT(run.peakMiB, kMaxPeakMiB);
#endif
    }
}

// Ten thousand blank 300-Mpixel pages in a file of a few kilobytes: refused
// before any page is decoded, with the failure box.
TEST_F(OcrLarge, AFileOfTenThousandHugePagesIsRefusedFromItsHeaders)
{
    const QString tiff = folder->filePath(QStringLiteral("pages.tif"));
    ASSERT_FALSE(fixtures::writeSharedStripG4Tiff(tiff, QSize(17320, 17320), 10000).isEmpty());
    const childpeak::Run run = click(tiff, QStringLiteral("Scan_1.tif"));
    expectAnswered(run);
    EXPECT_TRUE(run.lines.value(1).startsWith(QStringLiteral("box message|"))) << run.lines.value(1).toStdString();
}
