// The brightness and sharpness sliders and the adjusted picture they would
// bring back from the adjustment worker.
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include "kivPixItem.h"

#include <QGraphicsScene>
#include <QImage>
#include <QMetaObject>
#include <QPixmap>
#include <QSlider>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using Access = MainWindowTestAccess;

// Each test gets a window built with the default setup; tests that need pages or a running worker
// set them up themselves through MainWindowTestAccess.
class MainWindowPicAdjust : public ::testing::Test
{
protected:
    void SetUp() override { window = maker.make(WindowSetup{}); }

    // Clears bRun and waits on the adjustment worker so a thread started by a test has ended
    // before the window is destroyed.
    void TearDown() override
    {
        picThread &worker = Access::picWorker(*window);
        worker.bRun = false;
        worker.wait();
    }

    QSlider *slider(const char *name) const { return window->findChild<QSlider *>(QString::fromLatin1(name)); }

    // As the user lets go of a slider at a value.
    void release(const char *name, int value)
    {
        // Pressing, setting the value, then letting go makes setSliderDown(false) emit
        // sliderReleased with the new value already in place, which is the moment the window
        // records a page's values.
        QSlider *s = slider(name);
        s->setSliderDown(true);
        s->setValue(value);
        s->setSliderDown(false);
    }

    // Two pages, the second one shown (grey 150) in the viewer.
    void twoPages()
    {
        // Each page keeps its values as "light;sharpness", both starting at 50; index 1 is the
        // page shown, so a release writes into the second entry.
        Access::pageMats(*window) = {cv::Mat(4, 4, CV_8UC3), cv::Mat(4, 4, CV_8UC3)};
        Access::imageNames(*window) = {QStringLiteral("Scan_1.jpg"), QStringLiteral("Scan_2.jpg")};
        Access::curNames(*window) = Access::imageNames(*window);
        Access::adjustedImages(*window) = {QImage(), QImage()};
        Access::adjustValues(*window) = {QStringLiteral("50;50"), QStringLiteral("50;50")};
        Access::curPageIndex(*window) = 1;
        QImage shown(8, 6, QImage::Format_RGB32);
        shown.fill(QColor(150, 150, 150));
        Access::shownImage(*window) = shown;

        auto *scene = new QGraphicsScene(window.get());
        QPixmap pixmap = QPixmap::fromImage(shown);
        auto *item = new kivPixItem(&pixmap);
        scene->addItem(item);
        Access::scene(*window) = scene;
        Access::pixItem(*window) = item;
    }

    WindowMaker maker;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowPicAdjust, ReleaseWithoutPagesOnlySetsTheJobKind)
{
    // Starting from 0 shows that the light slider's release sets the job kind to 3 even with no
    // page to record it for.
    Access::picProcType(*window) = 0;
    release("hSliderLight", 62);
    EXPECT_EQ(Access::picProcType(*window), 3);
    EXPECT_TRUE(Access::adjustValues(*window).isEmpty());
}

// The program leaves the worker idle: a release records the two values for
// the page and the page shown stays as it was.
TEST_F(MainWindowPicAdjust, ReleaseRecordsTheSliderValuesOfTheShownPage)
{
    EXPECT_FALSE(Access::picWorker(*window).isRunning());
    twoPages();
    kivPixItem *shownItem = Access::pixItem(*window);
    // Set without pressing, so no release fires; it only fixes the sharpness half of the next
    // record at 50.
    slider("hSliderSharpness")->setValue(50);
    release("hSliderLight", 62);
    EXPECT_EQ(Access::adjustValues(*window), (QList<QString>{QStringLiteral("50;50"), QStringLiteral("62;50")}));

    // With page 0 current, the sharpness release records there, and the light slider still reads
    // 62, hence "62;40".
    Access::curPageIndex(*window) = 0;
    release("hSliderSharpness", 40);
    EXPECT_EQ(Access::adjustValues(*window), (QList<QString>{QStringLiteral("62;40"), QStringLiteral("62;50")}));

    // Gives queued work time to arrive, so the checks below show nothing came back from the idle
    // worker.
    QTest::qWait(100);
    EXPECT_EQ(Access::curNames(*window), Access::imageNames(*window));
    EXPECT_TRUE(Access::adjustedImages(*window).at(1).isNull());
    EXPECT_EQ(Access::pixItem(*window), shownItem);
}

// Started and wired here, the worker's picture replaces the shown page.
TEST_F(MainWindowPicAdjust, AdjustedPictureFromARunningWorkerIsShownForThePage)
{
    twoPages();
    kivPixItem *oldItem = Access::pixItem(*window);
    Access::showAdjustedPictures(*window);
    Access::picWorker(*window).start();
    slider("hSliderSharpness")->setValue(50);
    release("hSliderLight", 62);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !Access::adjustedImages(*window).at(1).isNull(); }, 30000));
    EXPECT_EQ(Access::curNames(*window).at(1), QStringLiteral("light-contrast-Scan_2.jpg"));
    EXPECT_EQ(Access::curNames(*window).at(0), QStringLiteral("Scan_1.jpg"));
    // 150 x 62 x 0.03 - 150 + 50
    const QColor adjusted = Access::adjustedImages(*window).at(1).pixelColor(3, 3);
    // Red equal to blue shows the grey page stays grey after the adjustment.
    EXPECT_NEAR(adjusted.red(), 179, 1);
    EXPECT_EQ(adjusted.red(), adjusted.blue());

    QGraphicsScene *scene = Access::scene(*window);
    kivPixItem *newItem = Access::pixItem(*window);
    ASSERT_NE(newItem, nullptr);
    EXPECT_NE(newItem, oldItem);
    // The old item is gone from the scene, and the new one, made from the 8 x 6 result, is centred
    // on the origin.
    EXPECT_EQ(scene->items(), QList<QGraphicsItem *>{newItem});
    EXPECT_EQ(newItem->boundingRect(), QRectF(-4, -3, 8, 6));
}

TEST_F(MainWindowPicAdjust, AdjustedPictureWithoutAShownPageIsIgnored)
{
    twoPages();
    delete Access::pixItem(*window);
    Access::pixItem(*window) = nullptr;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Called directly with no item shown: neither the stored picture nor the page names change.
    QMetaObject::invokeMethod(window.get(), "recvShowPicSignal", Qt::DirectConnection, Q_ARG(QImage, image));
    EXPECT_TRUE(Access::adjustedImages(*window).at(1).isNull());
    EXPECT_EQ(Access::curNames(*window), Access::imageNames(*window));
}

} // namespace
