// The OCR button with the real engine and the "chi_sim" model beside the
// program: one waiting box, one result box, searchable PDF and text.
#include "docTestUtil.h"
#include "mainwindowTestAccess.h"
#include "ocrClickFixture.h"

#include "textPage.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QtTest/QTest>

namespace {

using MainWindowOcr = OcrClickTest;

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

} // namespace
