// The OCR button from a program whose folder holds no language data, and the
// clicks that start nothing.
#include "mainwindowTestAccess.h"
#include "ocrClickFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QThread>
#include <QtTest/QTest>

namespace {

using MainWindowOcrClick = OcrClickTest;

const QString kFailureBox = QStringLiteral("message|ocr File generation failed: ");

// The box names the language data the engine did not find.
TEST_F(MainWindowOcrClick, WithoutLanguageDataTheFailureBoxAndNoOutput)
{
    const QString data = QCoreApplication::applicationDirPath() + QStringLiteral("/chi_sim.traineddata");
    ASSERT_FALSE(QFile::exists(data));
    ASSERT_FALSE(picture(QStringLiteral("Scan_1.jpg")).isEmpty());
    ASSERT_FALSE(picture(QStringLiteral("Scan_2.jpg")).isEmpty());
    scanned({QStringLiteral("Scan_1.jpg"), QStringLiteral("Scan_2.jpg")});

    click();
    ASSERT_TRUE(waitForBox(kFailureBox, 60000));
    QTest::qWait(300);
    EXPECT_EQ(boxes.seen, QStringList{kFailureBox + QStringLiteral("the recognition data is missing:\n") + data});
    EXPECT_EQ(boxes.icons, QVector<QMessageBox::Icon>{QMessageBox::Warning});
    EXPECT_TRUE(buttonEnabled());
    EXPECT_FALSE(MainWindowTestAccess::isCreatingOcr(*window));
    EXPECT_TRUE(waitingText().isEmpty());
    EXPECT_EQ(QDir(scan.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Scan_1.jpg"), QStringLiteral("Scan_2.jpg")}));

    // The thread stays up; a later click is answered again.
    boxes.seen.clear();
    click();
    ASSERT_TRUE(waitForBox(kFailureBox, 60000));
    EXPECT_TRUE(buttonEnabled());
}

// A picture opened from disk after a scan leaves the first file but no list:
// the run has nothing to do and still ends the wait.
TEST_F(MainWindowOcrClick, EmptyFileListGivesTheFailureBoxAndFreesTheButton)
{
    ASSERT_FALSE(picture(QStringLiteral("Scan_1.jpg")).isEmpty());
    scanned({QStringLiteral("Scan_1.jpg")});
    MainWindowTestAccess::scanFiles(*window).clear();

    click();
    EXPECT_FALSE(buttonEnabled());
    ASSERT_TRUE(waitForBox(kFailureBox, 30000));
    EXPECT_EQ(boxes.seen, QStringList{kFailureBox + QStringLiteral("there are no scanned pictures to use")});
    EXPECT_TRUE(buttonEnabled());
    EXPECT_FALSE(MainWindowTestAccess::isCreatingOcr(*window));
    EXPECT_FALSE(MainWindowTestAccess::hasOcrWaitBox(*window));
}

TEST_F(MainWindowOcrClick, ScansThatAreNoPicturesStartNothing)
{
    for (const RefusedFirstFile &first : makeRefusedFirstFiles(scan.path())) {
        SCOPED_TRACE(first.path.toStdString());
        MainWindowTestAccess::lastOutFile(*window) = first.path;
        MainWindowTestAccess::scanFiles(*window) = {first.path};
        boxes.seen.clear();
        click();
        EXPECT_EQ(boxes.seen, QStringList{first.kindRefused
                                              ? QStringLiteral("message|please scan create /jpg/jpeg/tif/tiff ")
                                              : QStringLiteral("message|file not exist ") + first.path});
        EXPECT_TRUE(buttonEnabled());
        EXPECT_FALSE(MainWindowTestAccess::isCreatingOcr(*window));
        EXPECT_FALSE(MainWindowTestAccess::ocrThread(*window)->isRunning());
        EXPECT_TRUE(waitingText().isEmpty());
    }
}

} // namespace
