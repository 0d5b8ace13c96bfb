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
#include <QListWidget>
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

// The child: OCR of a small JPEG page (the first argument) listed in the
// window; then a large JPEG page (the second) listed in its place and, with
// the address space held to the most the process has taken so far and a
// little more, its OCR, which the engine meets again but the page (its
// reduced decode, or the engine's own picture of it) cannot. Reports each
// run's boxes and what stays listed.
TEST_F(OcrLargeChild, ClickWithoutMemory)
{
    if (!childpeak::isChild())
        GTEST_SKIP() << "run by OcrLarge.AJpegPageWithoutMemoryNamesMemoryAndThePagesStay in a child process";
    const QStringList args = childpeak::args();
    ASSERT_EQ(args.size(), 2);
    auto *list = window->findChild<QListWidget *>(QStringLiteral("listWidgetImages"));
    ASSERT_TRUE(list);
    for (int i = 0; i < 2; ++i) {
        const QString name = QStringLiteral("Scan_%1.jpg").arg(i + 1);
        ASSERT_TRUE(QFile::copy(args.at(i), scanPath(name)));
        scanned({name});
        ASSERT_TRUE(MainWindowTestAccess::loadPages(*window));
        if (i > 0) {
            ASSERT_TRUE(childpeak::limitAddressSpace(qint64(16) << 20, "VmPeak"));
        }
        boxes.seen.clear();
        click();
        const bool answered = QTest::qWaitFor(
            [&] {
                return !boxesStartingWith(QStringLiteral("tip|")).isEmpty()
                       || !boxesStartingWith(QStringLiteral("message|")).isEmpty();
            },
            kChildTimeoutMs / 4);
        childpeak::report(QStringLiteral("%1 answered %2").arg(name).arg(answered));
        for (const QString &box : boxes.seen)
            childpeak::report(QStringLiteral("box ") + QString(box).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        childpeak::report(QStringLiteral("listed %1, button %2").arg(list->count()).arg(buttonEnabled()));
    }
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

// A 600-dpi A4 page of text whose JPEG decoder keeps every coefficient
// (progressive 4:4:4, and baseline with one scan per component): OCR reads
// it whole and recognises its text, under 1.2 GB.
TEST_F(OcrLarge, AnA4PageThatKeepsItsCoefficientsIsRecognised)
{
    for (const largepictures::NamedPicture &page : largepictures::a4PagesKeepingCoefficients()) {
        SCOPED_TRACE(page.name);
        const QString file = folder->filePath(QString::fromLatin1(page.name));
        fixtures::writeFile(file, page.bytes);
        const childpeak::Run run = click(file, QStringLiteral("Scan_1.jpg"));
        expectAnswered(run);
        std::printf("%s: peak %.0f MiB, %.1f s\n", page.name, run.peakMiB, run.seconds);
        EXPECT_TRUE(run.lines.value(1).startsWith(QStringLiteral("box tip|ocr "))) << run.lines.value(1).toStdString();
        ASSERT_TRUE(run.lines.value(2).startsWith(QStringLiteral("text "))) << run.lines.value(2).toStdString();
        for (const char *word : {"2026", "0123456789", "Scan"})
            EXPECT_TRUE(run.lines.value(2).contains(QLatin1String(word))) << word << " in " << run.lines.value(2).toStdString();
#ifndef __SANITIZE_ADDRESS__
        EXPECT_LT(run.peakMiB, 1200);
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

// Memory that runs out while a JPEG page is made ready for recognition (a
// real limit on the address space, not the test switch): the failure box
// names memory, the window goes on with its page listed and its button free.
// (That the reader tells a JPEG decode's want of memory as such is shown at
// the reader and at the OCR generator.)
TEST_F(OcrLarge, AJpegPageWithoutMemoryNamesMemoryAndThePagesStay)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
    const QString small = folder->filePath(QStringLiteral("small.jpg"));
    const QString large = folder->filePath(QStringLiteral("12000.jpg"));
    ASSERT_TRUE(largepictures::writeColourJpeg(small, QSize(1200, 800)));
    // Recognised reduced by 2: 108 MB of RGB rows.
    ASSERT_TRUE(largepictures::writeColourJpeg(large, QSize(12000, 12000)));
    const childpeak::Run run =
        childpeak::run(QStringLiteral("OcrLargeChild.ClickWithoutMemory"), {small, large}, kChildTimeoutMs);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(run.lines.size(), 6) << run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.lines.at(0), QStringLiteral("Scan_1.jpg answered 1"));
    EXPECT_TRUE(run.lines.at(1).startsWith(QStringLiteral("box tip|"))) << run.lines.at(1).toStdString();
    EXPECT_EQ(run.lines.at(2), QStringLiteral("listed 1, button 1"));
    EXPECT_EQ(run.lines.at(3), QStringLiteral("Scan_2.jpg answered 1"));
    EXPECT_TRUE(run.lines.at(4).startsWith(QStringLiteral(
        "box message|ocr File generation failed: there was not enough memory to recognise this picture: /")))
        << run.lines.at(4).toStdString();
    EXPECT_TRUE(run.lines.at(4).endsWith(QStringLiteral("/Scan_2.jpg"))) << run.lines.at(4).toStdString();
    EXPECT_EQ(run.lines.at(5), QStringLiteral("listed 1, button 1"));
}
