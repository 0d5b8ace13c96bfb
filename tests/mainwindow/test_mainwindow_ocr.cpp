// The OCR button with the real engine and the "chi_sim" model beside the
// program: one waiting box, one result box, searchable PDF and text; a
// picture the engine cannot read is a failure the user is told of; a close
// during a run stops it.
#include "docTestUtil.h"
#include "jpegBomb.h"
#include "mainwindowTestAccess.h"
#include "ocrClickFixture.h"
#include "ocrTestUtil.h"

#include "textPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QtTest/QTest>

namespace {

using MainWindowOcr = OcrClickTest;

// A page of the given number of text lines, as a scan's TIFF holds it.
QImage textLinesPage(const QString &folder, int lines)
{
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("扫描测试 20240506");
    return greyTextPage(folder + QStringLiteral("/drawn.jpg"), text, QSize(1400, 300 + 150 * lines), 72);
}

TEST_F(MainWindowOcr, ScanPageBecomesPdfAndTextWithOneSuccessBox)
{
    ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/chi_sim.traineddata")));
    ASSERT_TRUE(renderTextPage(scanPath(QStringLiteral("Scan_1.jpg")), {QStringLiteral("扫描测试 20240506")},
                               QSize(1400, 300), 72))
        << "no CJK font installed";
    scanned({QStringLiteral("Scan_1.jpg")});

    click();
    EXPECT_FALSE(buttonEnabled());
    EXPECT_TRUE(MainWindowTestAccess::isCreatingOcr(*window));
    EXPECT_EQ(waitingText(), QStringLiteral("\n \n") + QString(14, QLatin1Char(' ')) + QStringLiteral("is create ocr... please wait"));

    // A second request while the first runs only gets its notice.
    click();
    EXPECT_EQ(boxesStartingWith(QStringLiteral("message|")),
              QStringList{QStringLiteral("message|is creating ocr.. please wait")});

    const QString pdf = scanPath(QStringLiteral("ocr_Scan_1.pdf"));
    const QString txt = scanPath(QStringLiteral("ocr_Scan_1.txt"));
    ASSERT_TRUE(waitForBox(QStringLiteral("tip|"), 240000));
    QTest::qWait(300);
    EXPECT_EQ(boxesStartingWith(QStringLiteral("tip|")),
              QStringList{QStringLiteral("tip|ocr Save in--->") + pdf + QLatin1Char('\n') + txt});
    EXPECT_EQ(boxes.seen.size(), 2);
    EXPECT_TRUE(buttonEnabled());
    EXPECT_FALSE(MainWindowTestAccess::isCreatingOcr(*window));
    EXPECT_FALSE(MainWindowTestAccess::hasOcrWaitBox(*window));
    EXPECT_TRUE(waitingText().isEmpty());

    EXPECT_TRUE(QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}))
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    EXPECT_TRUE(runTool(QStringLiteral("pdffonts"), {pdf}).contains("GlyphLessFont"));
    EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains("20240506"));
    EXPECT_TRUE(readFileBytes(txt).contains("20240506"));
}

// The engine reads a 16-bit grey page with alpha as nothing.
TEST_F(MainWindowOcr, AnUnreadablePictureGivesTheFailureBoxAndNoFiles)
{
    const QImage page = textLinesPage(scan.path(), 1);
    ASSERT_FALSE(page.isNull()) << "no CJK font installed";
    ASSERT_TRUE(writeTiffPages(scanPath(QStringLiteral("Scan_1.tif")), {page.convertToFormat(QImage::Format_Grayscale16)}));
    scanned({QStringLiteral("Scan_1.tif")});

    click();
    ASSERT_TRUE(waitForBox(QStringLiteral("message|"), 240000));
    QTest::qWait(300);
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("message|ocr File generation failed: this picture cannot be read:\n")
                                      + scanPath(QStringLiteral("Scan_1.tif"))});
    EXPECT_EQ(boxes.icons, QVector<QMessageBox::Icon>{QMessageBox::Warning});
    EXPECT_TRUE(buttonEnabled());
    EXPECT_EQ(filesIn(scan.path()), QStringList{QStringLiteral("Scan_1.tif")});
}

// A picture too large to read (a JPEG whose 100 scans each refine every
// block of 8000 x 8000) gets the failure box naming that, refused from its
// headers before the engine starts.
TEST_F(MainWindowOcr, APictureTooLargeToReadIsNamedSo)
{
    const QString file = scanPath(QStringLiteral("Scan_1.jpg"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const QByteArray refining = jpegbomb::refiningScans(8000, 100);
    ASSERT_EQ(out.write(refining), refining.size());
    out.close();
    scanned({QStringLiteral("Scan_1.jpg")});

    click();
    ASSERT_TRUE(waitForBox(QStringLiteral("message|"), 240000));
    QTest::qWait(300);
    EXPECT_EQ(boxes.seen,
              QStringList{QStringLiteral("message|ocr File generation failed: this picture is too large to read:\n")
                          + file});
    EXPECT_TRUE(buttonEnabled());
    EXPECT_EQ(filesIn(scan.path()), QStringList{QStringLiteral("Scan_1.jpg")});
}

// Memory that runs out on the worker's thread while it decodes a page (the
// test switch makes the decode throw, as an allocation inside the decoder
// does): the failure box names memory as the reason, the window goes on
// with its pages listed, and the next run works.
TEST_F(MainWindowOcr, MemoryRunningOutOnTheWorkersThreadIsNamedAndThePagesStay)
{
    ASSERT_TRUE(renderTextPage(scanPath(QStringLiteral("Scan_1.jpg")), {QStringLiteral("扫描测试 20240506")},
                               QSize(1400, 300), 72))
        << "no CJK font installed";
    scanned({QStringLiteral("Scan_1.jpg")});
    ASSERT_TRUE(MainWindowTestAccess::loadPages(*window));
    auto *list = window->findChild<QListWidget *>(QStringLiteral("listWidgetImages"));
    ASSERT_EQ(list->count(), 1);

    qputenv("KIV_TEST_ALLOC_FAIL", "ocr");
    click();
    const bool answered = waitForBox(QStringLiteral("message|"), 240000);
    qunsetenv("KIV_TEST_ALLOC_FAIL");
    ASSERT_TRUE(answered);
    QTest::qWait(300);
    EXPECT_EQ(boxes.seen,
              QStringList{QStringLiteral("message|ocr File generation failed: there was not enough memory to "
                                         "recognise this picture:\n")
                          + scanPath(QStringLiteral("Scan_1.jpg"))});
    EXPECT_TRUE(buttonEnabled());
    EXPECT_FALSE(MainWindowTestAccess::isCreatingOcr(*window));
    EXPECT_EQ(filesIn(scan.path()), QStringList{QStringLiteral("Scan_1.jpg")});
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(MainWindowTestAccess::pageMats(*window).size(), 1);

    boxes.seen.clear();
    click();
    ASSERT_TRUE(waitForBox(QStringLiteral("tip|"), 240000));
    EXPECT_TRUE(readFileBytes(scanPath(QStringLiteral("ocr_Scan_1.txt"))).contains("20240506"));
}

// Closing the window during a run tells it to stop without waiting for it
// (a run may be in a phase of the recogniser no request reaches): nobody is
// shown a result, the window can go at once, its thread deletes itself once
// it has ended, and no output of the run, hidden or not, is left.
TEST_F(MainWindowOcr, ClosingDuringARunStopsItWithoutWaitingAndLeavesNothing)
{
    const QImage page = textLinesPage(scan.path(), 12);
    ASSERT_FALSE(page.isNull()) << "no CJK font installed";
    ASSERT_TRUE(writeTiffPages(scanPath(QStringLiteral("Scan_1.tif")), {page, page, page, page}));
    scanned({QStringLiteral("Scan_1.tif")});

    window->show();
    click();
    // The run is under way once it writes anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return filesIn(scan.path()).size() > 1; }, 120000));
    const QPointer<QThread> thread = MainWindowTestAccess::ocrThread(*window);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(waitingText().isEmpty());
    window.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 120000)) << "the thread was not deleted";
    QTest::qWait(300);
    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filesIn(scan.path()), QStringList{QStringLiteral("Scan_1.tif")});
}

} // namespace
