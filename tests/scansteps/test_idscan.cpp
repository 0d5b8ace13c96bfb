// ID-card scans: the tips prompts, the front and back steps and the join of
// the two sides.
#include "mainwindowFixture.h"
#include "scanStepsFixture.h"
#include "tipsCancelTestAccess.h"

#include "common/wekcommon.h"
#include "jpegBomb.h"
#include "largePictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Access = MainWindowTipsCancelTestAccess;

// Upper half in one colour, lower half in another.
QString writeTwoTone(const QString &path, int width, int height, const QColor &upper, const QColor &lower)
{
    // Fills the whole picture with lower, then paints rows 0 to height/2 - 1 with upper: with 350
    // rows, 0..174 are upper and 175..349 lower.
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(lower);
    QPainter(&picture).fillRect(0, 0, width, height / 2, upper);
    return picture.save(path) ? path : QString();
}

class IdScan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = maker.make(WindowSetup());
        // Output goes to the temporary folder, so the joins and deletions below stay inside it.
        Access::outPutPath(*window) = out.path();
    }
    // The scan call's own check stops a scan that the back-side step starts.
    void markDisconnected()
    {
        window->findChild<QLineEdit *>(QStringLiteral("lineWorkStatus"))
            ->setText(QStringLiteral("DeviceState:") + Access::texts(*window).strDisconnect);
    }

    WindowMaker maker;
    BoxAnswerer boxes;
    QTemporaryDir out;
    std::unique_ptr<MainWindow> window;
};

TEST_F(IdScan, ThePromptEndsOnTheButtonOrWhenTheWindowIsClosedOtherwise)
{
    struct Case
    {
        TipsAnswerer::Action action;
        bool confirmed;
    };
    // Confirm makes prompt return true and a close makes it return false; both show the tip
    // exactly once.
    for (const Case &c : {Case{TipsAnswerer::Confirm, true}, Case{TipsAnswerer::CloseOtherwise, false}}) {
        TipsAnswerer user(c.action);
        EXPECT_EQ(Access::prompt(*window, QStringLiteral("tip text")), c.confirmed);
        EXPECT_EQ(user.shown, QStringList{QStringLiteral("tip text")});
    }
}

TEST_F(IdScan, TheFrontStepAsksOnlyInStateOneAndAbandonsOnAClose)
{
    struct Case
    {
        int state;
        TipsAnswerer::Action action;
        bool goOn;
        int stateAfter;
        int prompts;
    };
    // Only state 1 prompts: confirmation moves it to 2 and goes on, a close stays at 1 and stops;
    // states 0 and 3 go on unchanged without a prompt.
    const Case cases[] = {
        {0, TipsAnswerer::Confirm, true, 0, 0},
        {3, TipsAnswerer::Confirm, true, 3, 0},
        {1, TipsAnswerer::Confirm, true, 2, 1},
        {1, TipsAnswerer::CloseOtherwise, false, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        TipsAnswerer user(c.action);
        Access::idScanState(*window) = c.state;
        EXPECT_EQ(Access::frontStep(*window), c.goOn);
        EXPECT_EQ(Access::idScanState(*window), c.stateAfter);
        ASSERT_EQ(user.shown.size(), c.prompts);
        if (c.prompts) {
            EXPECT_EQ(user.shown.first(), QStringLiteral("Please insert the front of the ID card"));
        }
    }
}

TEST_F(IdScan, TheSwitchSetsTheStateAndTheSharedFlag)
{
    Access::idScanSwitch(*window, true);
    EXPECT_EQ(Access::idScanState(*window), 1);
    // The switch also sets the flag shared through wekCommon, not only the window's state.
    EXPECT_TRUE(wekCommon::getIsIDScan());
    Access::idScanSwitch(*window, false);
    EXPECT_EQ(Access::idScanState(*window), 0);
    EXPECT_FALSE(wekCommon::getIsIDScan());
}

TEST_F(IdScan, TheBackSideAskedAfterTheFrontRemembersTheFrontPicture)
{
    // The back step starts a scan, and the disconnected status stops that scan inside the call.
    markDisconnected();
    TipsAnswerer user(TipsAnswerer::Confirm);
    Access::scanFiles(*window) = {out.filePath(QStringLiteral("front_1.jpg")), out.filePath(QStringLiteral("f2.jpg"))};
    Access::idScanState(*window) = 2;
    Access::secondScan(*window);
    EXPECT_EQ(user.shown, QStringList{QStringLiteral("Please insert the back of the ID card")});
    // After confirmation the state is 3 and the first scan file, not the last, is kept as the
    // front.
    EXPECT_EQ(Access::idScanState(*window), 3);
    EXPECT_EQ(Access::idFrontFile(*window), out.filePath(QStringLiteral("front_1.jpg")));
}

TEST_F(IdScan, TheBackSideRequestIsHeardOnceEvenWhenADuplexPromptCameFirst)
{
    TipsAnswerer user(TipsAnswerer::CloseOtherwise);
    // The duplex prompt obtains the tips window first.
    Access::manualDuplex(*window) = 1;
    Access::duplexStep(*window);
    ASSERT_EQ(user.shown, QStringList{QStringLiteral("Please put in the reverse paper")});

    Access::scanFiles(*window) = {out.filePath(QStringLiteral("front_1.jpg"))};
    Access::idScanState(*window) = 2;
    // Emitted as a signal rather than called directly, to check the connection delivers it once.
    emit window->sigIDScanDoSencondScan();
    EXPECT_EQ(user.shown, (QStringList{QStringLiteral("Please put in the reverse paper"),
                                       QStringLiteral("Please insert the back of the ID card")}));
    // Closed without the button: as after an empty result.
    EXPECT_EQ(Access::idScanState(*window), 1);
    EXPECT_TRUE(Access::idFrontFile(*window).isEmpty());
}

TEST_F(IdScan, TheJoinTakesTheUpperHalvesOfTheTwoFirstPicturesAndDeletesOnlyThose)
{
    // Clears the shared list, so the final list check sees only these four pictures.
    wekCommon::clearScanFilePath();
    const QString older = writeSolidPicture(out.filePath(QStringLiteral("older.jpg")), 40, 40, Qt::gray);
    const QString front = writeTwoTone(out.filePath(QStringLiteral("Image_1.jpg")), 248, 350, Qt::red, Qt::green);
    const QString back = writeTwoTone(out.filePath(QStringLiteral("Image_2.jpg")), 248, 350, Qt::blue, Qt::yellow);
    // A second back-pass picture, which the join must leave alone.
    const QString backSecond = writeSolidPicture(out.filePath(QStringLiteral("Image_3.jpg")), 40, 40, Qt::black);
    ASSERT_FALSE(older.isEmpty() || front.isEmpty() || back.isEmpty() || backSecond.isEmpty());
    // Before the join the shared list holds older, front, back and backSecond in that order.
    wekCommon::saveScanFilePath(QVector<QString>{older, front});
    wekCommon::saveScanFilePath(QVector<QString>{back, backSecond});
    Access::scanParam(*window)->FileFormat = QStringLiteral("jpg");
    Access::idFrontFile(*window) = front;
    Access::scanFiles(*window) = {back, backSecond};
    QSignalSpy counts(window.get(), &MainWindow::sigSetScanCounts);

    EXPECT_TRUE(Access::join(*window));

    // Named after the back: Image_2.jpg gives Image_2_idScan.jpg in the output folder.
    const QString joined = out.filePath(QStringLiteral("Image_2_idScan.jpg"));
    EXPECT_EQ(Access::scanFiles(*window), QVector<QString>{joined});
    const QImage picture(joined);
    ASSERT_FALSE(picture.isNull());
    // Same 248 x 350 size as the back.
    EXPECT_EQ(picture.size(), QSize(248, 350));
    EXPECT_EQ(QFileInfo(joined).suffix(), QStringLiteral("jpg"));
    // Rows 0..174 are the front's upper rows, 175..349 the back's upper rows;
    // the lower halves (green, yellow) are nowhere. Away from the seam, where
    // JPEG blocks mix the colours.
    for (int y : {4, 100, 166}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(nearColour(picture.pixelColor(124, y), Qt::red));
    }
    for (int y : {184, 260, 340}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(nearColour(picture.pixelColor(124, y), Qt::blue)) << picture.pixelColor(124, y).name().toStdString();
    }
    // Only the front and the first back picture are deleted.
    EXPECT_FALSE(QFileInfo::exists(front));
    EXPECT_FALSE(QFileInfo::exists(back));
    EXPECT_TRUE(QFileInfo::exists(backSecond));
    EXPECT_TRUE(QFileInfo::exists(older));
    // The two joined sides leave the shared list and the join is added at its end.
    EXPECT_EQ(wekCommon::getScanJpgFiles(), (QVector<QString>{older, backSecond, joined}));
    // One counts signal, carrying the record's format and false.
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts.first().at(0).toString(), QStringLiteral("jpg"));
    EXPECT_FALSE(counts.first().at(1).toBool());
    EXPECT_TRUE(Access::idFrontFile(*window).isEmpty());
}

TEST_F(IdScan, NoJoinWithoutTwoReadablePicturesOrWhereTheJoinCannotBeWritten)
{
    const QString front = writeSolidPicture(out.filePath(QStringLiteral("f.jpg")), 60, 80, Qt::red);
    const QString back = writeSolidPicture(out.filePath(QStringLiteral("b.jpg")), 60, 80, Qt::blue);
    const QString document = out.filePath(QStringLiteral("f.pdf"));
    const QString broken = out.filePath(QStringLiteral("broken.jpg"));
    // Both files hold text, not picture data, whatever their suffix.
    for (const QString &path : {document, broken}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    // Refused by the JPEG gate before any decoding (a decoder would take a minute).
    const QString scans = out.filePath(QStringLiteral("scans.jpg"));
    {
        QFile file(scans);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpegbomb::manyScans(8192, 10000));
    }
    struct Case
    {
        const char *name;
        QString front, back, outDir;
        // Decodes that run out of memory (the test switch).
        const char *noMemory = nullptr;
    };
    // Each case must keep scanFiles as the back alone, emit no counts signal, delete no input and
    // write no _idScan file.
    const Case cases[] = {
        {"no front", QString(), back, out.path()},
        {"front not a picture", document, back, out.path()},
        {"back unreadable", front, broken, out.path()},
        {"front of 10,001 scans", scans, back, out.path()},
        {"one picture twice", back, back, out.path()},
        {"folder missing", front, back, out.filePath(QStringLiteral("gone"))},
        {"front runs out of memory", front, back, out.path(), "idscan:1"},
        {"back runs out of memory", front, back, out.path(), "idscan:2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy counts(window.get(), &MainWindow::sigSetScanCounts);
        // The output folder is set per case; "folder missing" points at a path that does not
        // exist.
        Access::outPutPath(*window) = c.outDir;
        Access::idFrontFile(*window) = c.front;
        Access::scanFiles(*window) = {c.back};
        if (c.noMemory)
            qputenv("KIV_TEST_ALLOC_FAIL", c.noMemory);
        Access::join(*window);
        // The switch is set only around the join and unset straight after, so later cases decode
        // normally.
        qunsetenv("KIV_TEST_ALLOC_FAIL");
        EXPECT_EQ(Access::scanFiles(*window), QVector<QString>{c.back});
        EXPECT_TRUE(counts.isEmpty());
        for (const QString &path : {front, back, document, broken, scans})
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_TRUE(QDir(out.path()).entryList({QStringLiteral("*_idScan*")}, QDir::Files).isEmpty());
    }
}

// The join is written as JPEG at the back's size: a back side beyond what
// JPEG holds (a grey TIFF of 1 x 65501 delivered as a ".jpg") is refused
// from its header as an unreadable side is, not decoded to fail the write.
TEST_F(IdScan, NoJoinOfABackSideBeyondWhatJpegHolds)
{
    const QString front = writeSolidPicture(out.filePath(QStringLiteral("f.jpg")), 60, 80, Qt::red);
    const QString back = out.filePath(QStringLiteral("b.jpg"));
    // A 1-pixel-wide strip with a .jpg name; join must return false from its header and leave
    // scanFiles and the folder as they were.
    ASSERT_TRUE(largepictures::writeBlankGreyStripTiff(back, QSize(1, 65501)));
    Access::idFrontFile(*window) = front;
    Access::scanFiles(*window) = {back};
    EXPECT_FALSE(Access::join(*window));
    EXPECT_EQ(Access::scanFiles(*window), QVector<QString>{back});
    EXPECT_TRUE(QDir(out.path()).entryList({QStringLiteral("*_idScan*")}, QDir::Files).isEmpty());
}

} // namespace
