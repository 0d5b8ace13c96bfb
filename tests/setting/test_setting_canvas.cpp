// The preview and test canvases: pictures fitted into their labels, the test
// tab with its region, and the region geometry the editor is built on.
#include "settingFixture.h"
#include "settingTestAccess.h"

#include "../documents/docTestUtil.h"
#include "common/wekcommon.h"
#include "jpegBomb.h"
#include "setting/pictureFit.h"
#include "setting/regionGeometry.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSysInfo>
#include <QTabWidget>

#include <cmath>
#include <utility>

namespace {

// Writes a plain grey JPEG of the given size and returns its path, so a test can pass the result
// straight on.
QString writePicture(const QString &path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::lightGray);
    EXPECT_TRUE(picture.save(path, "jpg"));
    return path;
}

class SettingCanvas : public PanelTest
{
protected:
    // Each test gets a Chinese-language panel whose configuration turns the self-test mode on.
    void SetUp() override
    {
        PanelTest::SetUp();
        PanelSetup setup;
        setup.language = QStringLiteral("chinese");
        setup.config = QStringLiteral("[Test]\nIsTestModel=Yes\n");
        ASSERT_TRUE(makePanel(setup));
        // The self-test mode as the box shows it; the config says on.
        ASSERT_TRUE(widget<QCheckBox>("chTestMode")->isChecked());
    }
    template <typename T> T *widget(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    QString isTestModel() const
    {
        return configValue(cfgPath(), QStringLiteral("Test"), QStringLiteral("IsTestModel"));
    }
    // True only when all four preview buttons are enabled. Several tests disable one first, to see
    // the panel enable them again.
    bool previewButtonsEnabled() const
    {
        for (const char *name : {"btnGetPreview", "btnGetRoi", "btnClearPreview", "btnCancelRoi"}) {
            if (!widget<QPushButton>(name)->isEnabled())
                return false;
        }
        return true;
    }
    // The label must be sized before the click, because the load fits the picture to the label's
    // size at that moment.
    void loadTestPicture(const QString &path, QSize label)
    {
        settingTestAccess::testPicPath(*panel) = path;
        widget<QLabel>("labelViewTest")->resize(label);
        widget<QPushButton>("btnGetTestPic")->click();
    }
};

TEST(PictureFit, FitsByTheSmallerRatioWithTheBandOfAWidthFit)
{
    // Picture 827 x 1169 in a 600 x 400 label: 827/600 is about 1.38 and 1169/400 is 2.9225. The
    // height bounds it, so the factor is 2.9225 and the view is 283 x 400, with a band over the
    // whole label. In 400 x 700, 827/400 = 2.0675 beats 1169/700, so the width bounds it:
    // 1169/2.0675 gives 565 rows, and (700 - 565)/2 puts the band at 67 to 632. Equal ratios, as
    // 800 x 600 in 400 x 300, count as a width fit.
    const struct
    {
        QSize picture, label, view;
        bool widthFit;
        double factor;
        int up, down;
    } cases[] = {
        {{827, 1169}, {600, 400}, {283, 400}, false, 1169.0 / 400, 0, 400},
        {{827, 1169}, {400, 700}, {400, 565}, true, 827.0 / 400, 67, 632},
        {{800, 600}, {400, 300}, {400, 300}, true, 2.0, 0, 300},
    };
    for (const auto &c : cases) {
        const pictureFit fit = fitPictureToLabel(c.picture, c.label);
        EXPECT_TRUE(fit.valid);
        EXPECT_EQ(fit.viewSize, c.view);
        EXPECT_EQ(fit.widthFit, c.widthFit);
        EXPECT_DOUBLE_EQ(fit.factor, c.factor);
        EXPECT_EQ(fit.heiOutUp, c.up);
        EXPECT_EQ(fit.heiOutDown, c.down);
    }
    EXPECT_DOUBLE_EQ(fitPictureToLabel({827, 1169}, {600, 400}).factor, 2.9225);
    EXPECT_DOUBLE_EQ(fitPictureToLabel({827, 1169}, {400, 700}).factor, 2.0675);
    // Nothing to fit: no division by zero, factor 0.
    for (const QSize &picture : {QSize(0, 0), QSize(827, 1169)}) {
        // An empty picture, or a label of width zero, gives an invalid fit with factor 0 and an
        // empty view.
        const pictureFit fit = fitPictureToLabel(picture, picture.isEmpty() ? QSize(400, 300) : QSize(0, 300));
        EXPECT_FALSE(fit.valid);
        EXPECT_EQ(fit.factor, 0.0);
        EXPECT_TRUE(fit.viewSize.isEmpty());
    }
}

TEST(RegionGeometry, MappingCutsTowardsZero)
{
    // A 100 x 50 region at 20,30 times 2.5 becomes 250 x 125 at 50,75. Next, 3 x 0.7 = 2.1 cuts to
    // 2, and a null region maps to an empty one at the origin.
    EXPECT_EQ(regiongeo::mapToPicture(QRect(QPoint(20, 30), QPoint(119, 79)), 2.5, 2.5), QRect(50, 75, 250, 125));
    EXPECT_EQ(regiongeo::mapToPicture(QRect(3, 3, 10, 10), 0.7, 0.7).left(), 2);
    EXPECT_EQ(regiongeo::mapToPicture(QRect(), 2.5, 2.5), QRect(0, 0, 0, 0));
    // The same region on the picture shown at another size, rounded.
    EXPECT_EQ(regiongeo::rescaled(QRect(10, 21, 30, 40), 1.5), QRect(15, 32, 45, 60));
    // A null region stays null when rescaled.
    EXPECT_TRUE(regiongeo::rescaled(QRect(), 1.5).isNull());
}

TEST(RegionGeometry, MarginRegionAndFrameColour)
{
    // Margins of up 10, down 20, left 5 and right 15 on 400 x 300 leave x 5, y 10, width 400 - 5 -
    // 15 = 380 and height 300 - 10 - 20 = 270.
    EXPECT_EQ(regiongeo::marginRegion({400, 300}, 10, 20, 5, 15), QRect(5, 10, 380, 270));
    // Margins past the picture: the absolute difference, reaching beyond it.
    EXPECT_EQ(regiongeo::marginRegion({400, 300}, 0, 0, 300, 300), QRect(300, 0, 200, 300));
    // The four colour words map to black, red, green and blue; any other word, and the empty text,
    // give red.
    const struct
    {
        const char *word;
        QColor colour;
    } colours[] = {{"黑", Qt::black}, {"红", Qt::red}, {"绿", Qt::green}, {"蓝", Qt::blue}, {"紫", Qt::red}, {"", Qt::red}};
    for (const auto &c : colours)
        EXPECT_EQ(regiongeo::frameColour(QString::fromUtf8(c.word)), c.colour) << c.word;
}

TEST(RegionGeometry, HitTestWithAndWithoutTheWidthFitBand)
{
    // The region spans 10..49 by 10..29 inclusive. With a width fit, its rows count from the band
    // top at 67, so 77 is row 10 and inside. Rows 66 and 632 lie outside the band, while 67 and
    // 631 lie in the band but off the region.
    const QRect region(QPoint(10, 10), QPoint(49, 29));
    const struct
    {
        QPoint point;
        bool widthFit;
        int expected;
    } cases[] = {
        {{10, 10}, false, DIR_MIDDLE}, {{49, 29}, false, DIR_MIDDLE}, {{50, 29}, false, DIR_NONE},
        {{20, 66}, true, DIR_OUT},     {{20, 67}, true, DIR_NONE},    {{20, 77}, true, DIR_MIDDLE},
        {{20, 632}, true, DIR_OUT},    {{20, 631}, true, DIR_NONE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(regiongeo::hitTest(c.point, region, c.widthFit, 67, 632), c.expected)
            << c.point.x() << "," << c.point.y() << " " << c.widthFit;
    // An empty region is hit nowhere.
    EXPECT_EQ(regiongeo::hitTest({0, 0}, QRect(), false, 0, 0), DIR_NONE);
}

TEST(RegionGeometry, DrawnMovedAndResizedRegionsStayOnThePicture)
{
    const QSize picture(200, 100);
    const QRect expected(QPoint(20, 10), QPoint(60, 40));
    // Any of the four drag directions gives the same region.
    for (const auto &ends : {std::make_pair(QPoint(20, 10), QPoint(60, 40)), std::make_pair(QPoint(60, 40), QPoint(20, 10)),
                             std::make_pair(QPoint(60, 10), QPoint(20, 40)), std::make_pair(QPoint(20, 40), QPoint(60, 10))})
        EXPECT_EQ(regiongeo::rectBetween(ends.first, ends.second, picture), expected);
    // Ends beyond the picture are clamped to 0..200 by 0..100, with the far edge included.
    EXPECT_EQ(regiongeo::rectBetween({-5, -7}, {250, 130}, picture), QRect(QPoint(0, 0), QPoint(200, 100)));

    // The region is 41 x 31. Moved far up-left it stops at the origin, and moved far down-right it
    // stops at 200 - 41 = 159, 100 - 31 = 69. A small move is a plain translation.
    EXPECT_EQ(regiongeo::movedWithin(expected, {-50, -50}, picture), QRect(0, 0, 41, 31));
    EXPECT_EQ(regiongeo::movedWithin(expected, {500, 500}, picture), QRect(159, 69, 41, 31));
    EXPECT_EQ(regiongeo::movedWithin(expected, {5, 6}, picture), expected.translated(5, 6));

    // Resizing moves only the dragged edges and clamps x to 0..200; the middle handle resizes
    // nothing.
    EXPECT_EQ(regiongeo::resizedTo(expected, DIR_LEFTTOP, {-3, 2}, 200), QRect(QPoint(0, 2), QPoint(60, 40)));
    EXPECT_EQ(regiongeo::resizedTo(expected, DIR_RIGHT, {230, 0}, 200), QRect(QPoint(20, 10), QPoint(200, 40)));
    EXPECT_EQ(regiongeo::resizedTo(expected, DIR_BOTTOM, {0, 90}, 200), QRect(QPoint(20, 10), QPoint(60, 90)));
    EXPECT_EQ(regiongeo::resizedTo(expected, DIR_MIDDLE, {0, 90}, 200), expected);

    // Only this exact product name, with no trailing space, makes the right button drag.
    EXPECT_EQ(regiongeo::dragButtonFor(QStringLiteral("Kylin V10 SP1")), Qt::RightButton);
    EXPECT_EQ(regiongeo::dragButtonFor(QStringLiteral("Kylin V10 SP1 ")), Qt::LeftButton);
    EXPECT_EQ(regiongeo::dragButtonFor(QStringLiteral("Debian GNU/Linux 12 (bookworm)")), Qt::LeftButton);
}

TEST_F(SettingCanvas, TestDeviationsAndRegionBeforeAnyConfirmation)
{
    // Before any confirmation the deviations are 30 and -30. The region call succeeds but leaves
    // the passed rectangle null.
    EXPECT_EQ(panel->getScanTestPar(), (QList<QString>{QStringLiteral("30"), QStringLiteral("-30")}));
    QRect rect(1, 2, 3, 4);
    EXPECT_TRUE(panel->getScanTestRoi(rect));
    EXPECT_TRUE(rect.isNull());
    EXPECT_EQ(rect, QRect());
}

TEST_F(SettingCanvas, TestModeBoxTellsTheMainWindowThenWritesTheFile)
{
    auto *mode = widget<QCheckBox>("chTestMode");
    QStringList fileAtSignal;
    // Records the file's value at the moment of each signal, which shows that the signal comes
    // before the write.
    QObject::connect(panel.get(), &setting::sendTestMode, [&] { fileAtSignal << isTestModel(); });
    mode->click();
    mode->click();
    // Unchecking and then checking sends false, then true. At each signal the file still holds the
    // previous value, and after both clicks it reads Yes again.
    EXPECT_EQ(events, (QStringList{QStringLiteral("test:false"), QStringLiteral("test:true")}));
    EXPECT_EQ(fileAtSignal, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    EXPECT_EQ(isTestModel(), QStringLiteral("Yes"));
}

TEST_F(SettingCanvas, SamplePictureFittedIntoItsLabel)
{
    const QString sample = writePicture(dir.filePath(QStringLiteral("scanTestMode.jpg")), 827, 1169);

    // Starting from false shows that a width fit sets the shared flag: 827 x 1169 in 400 x 700
    // fits by width, with factor 2.0675 on both axes.
    settingTestAccess::widthFit(*panel) = false;
    loadTestPicture(sample, {400, 700});
    ASSERT_NE(settingTestAccess::testViewPixmap(*panel), nullptr);
    EXPECT_EQ(settingTestAccess::testViewPixmap(*panel)->size(), QSize(400, 565));
    EXPECT_DOUBLE_EQ(settingTestAccess::testFactorW(*panel), 2.0675);
    EXPECT_DOUBLE_EQ(settingTestAccess::testFactorH(*panel), 2.0675);
    EXPECT_TRUE(settingTestAccess::widthFit(*panel));

    // A height fit leaves the shared flag as it was; loading again replaces the view.
    for (bool before : {true, false}) {
        settingTestAccess::widthFit(*panel) = before;
        loadTestPicture(sample, {600, 400});
        EXPECT_EQ(settingTestAccess::testViewPixmap(*panel)->size(), QSize(283, 400));
        EXPECT_DOUBLE_EQ(settingTestAccess::testFactorW(*panel), 2.9225);
        EXPECT_EQ(settingTestAccess::widthFit(*panel), before);
        // The label shows the new view, not the one from the first load.
        EXPECT_EQ(widget<QLabel>("labelViewTest")->pixmap(Qt::ReturnByValue).size(), QSize(283, 400));
    }

    // The dead button changes nothing.
    widget<QPushButton>("btnGetTestPicRoiNot")->click();
    EXPECT_EQ(settingTestAccess::testViewPixmap(*panel)->size(), QSize(283, 400));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SettingCanvas, MissingOrUnreadableSamplePicture)
{
    const QString missing = dir.filePath(QStringLiteral("none.jpg"));
    // A missing file gives an information box naming it, while a file that does not decode gives
    // no box; in both cases no view picture is kept.
    loadTestPicture(missing, {400, 300});
    EXPECT_EQ(boxes, QStringList{QStringLiteral("information:提示|not find ") + missing});
    EXPECT_EQ(settingTestAccess::testViewPixmap(*panel), nullptr);

    boxes.clear();
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    ASSERT_TRUE(writeFileBytes(broken, "not a picture"));
    loadTestPicture(broken, {400, 300});
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(settingTestAccess::testViewPixmap(*panel), nullptr);

    // Without a picture the confirmation changes nothing at all.
    widget<QPushButton>("btnGetTestPicRoi")->click();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(isTestModel(), QStringLiteral("Yes"));
    QRect rect;
    panel->getScanTestRoi(rect);
    EXPECT_EQ(rect, QRect());
}

TEST_F(SettingCanvas, ConfirmedTestRegionDrawnAndKeptInPicturePixels)
{
    // 800 x 600 in 400 x 300: a 400 x 300 view, two picture pixels per view pixel.
    loadTestPicture(writePicture(dir.filePath(QStringLiteral("sample.jpg")), 800, 600), {400, 300});
    // Margins and colour are set through the widgets that the confirmation reads. The mode box is
    // turned off to see that confirming also sends the mode and saves it.
    widget<QSpinBox>("spUpTest")->setValue(10);
    widget<QSpinBox>("spDownTest")->setValue(20);
    widget<QSpinBox>("spLeftTest")->setValue(5);
    widget<QSpinBox>("spRightTest")->setValue(15);
    auto *colour = widget<QComboBox>("comColorTest");
    colour->setCurrentText(QStringLiteral("蓝"));
    widget<QCheckBox>("chTestMode")->setChecked(false);

    widget<QPushButton>("btnGetTestPicRoi")->click();
    // The region is kept in view pixels, 380 x 270 at 5,10 from the margins, and reported in
    // picture pixels at factor 2, giving 760 x 540 at 10,20.
    EXPECT_EQ(settingTestAccess::roiRectTest(*panel), QRect(5, 10, 380, 270));
    EXPECT_EQ(settingTestAccess::testFrameColour(*panel), QColor(Qt::blue));
    EXPECT_EQ(events, QStringList{QStringLiteral("test:false")});
    EXPECT_EQ(isTestModel(), QStringLiteral("No"));
    QRect rect;
    EXPECT_TRUE(panel->getScanTestRoi(rect));
    EXPECT_EQ(rect, QRect(10, 20, 760, 540));
    // The outline is drawn in the frame colour over the picture.
    const QImage canvas = widget<QLabel>("labelViewTest")->pixmap(Qt::ReturnByValue).toImage();
    // Column 5 at mid-height lies on the outline's left edge, so it must be blue rather than the
    // grey of the picture.
    const QColor edge = canvas.pixelColor(5, 150);
    EXPECT_LT(edge.red(), 60);
    EXPECT_GT(edge.blue(), 180);

    // A colour outside the four words draws red.
    colour->addItem(QStringLiteral("紫"));
    // The word has to be added to the combo first, or the selection would not take.
    colour->setCurrentText(QStringLiteral("紫"));
    widget<QCheckBox>("chTestMode")->setChecked(true);
    widget<QPushButton>("btnGetTestPicRoi")->click();
    EXPECT_EQ(settingTestAccess::testFrameColour(*panel), QColor(Qt::red));
    EXPECT_EQ(events.last(), QStringLiteral("test:true"));
    EXPECT_EQ(isTestModel(), QStringLiteral("Yes"));
}

TEST_F(SettingCanvas, PreviewPictureShownWithItsFactorsAndBand)
{
    // Two files are passed but only the first is shown; the full picture keeps its own 827 x 1169
    // size.
    const QString page = writePicture(dir.filePath(QStringLiteral("image_preView_0001.jpg")), 827, 1169);
    const QString second = writePicture(dir.filePath(QStringLiteral("image_preView_0002.jpg")), 100, 100);
    auto *label = widget<QLabel>("labelView");

    label->resize(600, 400);
    settingTestAccess::showPreview(*panel, {page, second});
    ASSERT_NE(settingTestAccess::viewPixmap(*panel), nullptr);
    EXPECT_EQ(settingTestAccess::viewPixmap(*panel)->size(), QSize(283, 400));
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).size(), QSize(283, 400));
    EXPECT_DOUBLE_EQ(settingTestAccess::viewFactorW(*panel), 2.9225);
    EXPECT_DOUBLE_EQ(settingTestAccess::viewFactorH(*panel), 2.9225);
    EXPECT_EQ(settingTestAccess::heiOutUp(*panel), 0);
    EXPECT_EQ(settingTestAccess::heiOutDown(*panel), 400);
    EXPECT_FALSE(settingTestAccess::widthFit(*panel));
    EXPECT_EQ(settingTestAccess::previewFiles(*panel).size(), 2);
    EXPECT_EQ(settingTestAccess::previewImage(*panel).size(), QSize(827, 1169));

    // A tall label makes a width fit: factor 2.0675, a 400 x 565 view and a band from 67 to 632.
    label->resize(400, 700);
    settingTestAccess::showPreview(*panel, {page});
    EXPECT_EQ(settingTestAccess::viewPixmap(*panel)->size(), QSize(400, 565));
    EXPECT_DOUBLE_EQ(settingTestAccess::viewFactorW(*panel), 2.0675);
    EXPECT_EQ(settingTestAccess::heiOutUp(*panel), 67);
    EXPECT_EQ(settingTestAccess::heiOutDown(*panel), 632);
    EXPECT_TRUE(settingTestAccess::widthFit(*panel));

    // An empty result keeps the picture and gives the buttons back.
    widget<QPushButton>("btnGetPreview")->setEnabled(false);
    // The preview button was disabled just before, so the check below shows the empty call
    // enabling it again.
    settingTestAccess::showPreview(*panel, {});
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).size(), QSize(400, 565));
    EXPECT_TRUE(previewButtonsEnabled());
}

// The shown preview follows its canvas when the panel is resized, and the
// crop region keeps covering the same part of the picture.
TEST_F(SettingCanvas, PreviewRefittedWhenThePanelIsResized)
{
    const QSize picture(827, 1169);
    auto *label = widget<QLabel>("labelView");
    // The preview tab is made current and the panel is shown, so that resizing lays out the label
    // for real.
    widget<QTabWidget>("tabWi")->setCurrentWidget(widget<QWidget>("tabPreSet"));
    panel->resize(900, 700);
    panel->show();
    QCoreApplication::processEvents();
    settingTestAccess::showPreview(*panel, {writePicture(dir.filePath(QStringLiteral("p.jpg")), picture.width(),
                                                         picture.height())});
    QRect &region = settingTestAccess::roiRect(*panel);
    // A region in view pixels, and where it lies on the picture at the first fit; each later fit
    // must keep it on about the same picture pixels.
    region = QRect(20, 30, 100, 150);
    const QRect onPicture = regiongeo::mapToPicture(region, settingTestAccess::viewFactorW(*panel),
                                                    settingTestAccess::viewFactorH(*panel));

    for (const QSize size : {QSize(1400, 1000), QSize(1400, 600), QSize(700, 900), QSize(900, 700)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        panel->resize(size);
        QCoreApplication::processEvents();
        // The expected fit is worked out from the label's size after the layout has run.
        const pictureFit fit = fitPictureToLabel(picture, label->size());
        ASSERT_NE(settingTestAccess::viewPixmap(*panel), nullptr);
        EXPECT_EQ(settingTestAccess::viewPixmap(*panel)->size(), fit.viewSize);
        EXPECT_EQ(label->pixmap(Qt::ReturnByValue).size(), fit.viewSize);
        EXPECT_DOUBLE_EQ(settingTestAccess::viewFactorW(*panel), fit.factor);
        EXPECT_DOUBLE_EQ(settingTestAccess::viewFactorH(*panel), fit.factor);
        EXPECT_EQ(settingTestAccess::heiOutUp(*panel), fit.heiOutUp);
        EXPECT_EQ(settingTestAccess::heiOutDown(*panel), fit.heiOutDown);
        EXPECT_EQ(settingTestAccess::widthFit(*panel), fit.widthFit);
        // Within the rounding of a view pixel or two.
        const QRect now = regiongeo::mapToPicture(region, fit.factor, fit.factor);
        // Allows two view pixels at the current factor, plus two for rounding; at factor 2.9225
        // that is 6 + 2 = 8 picture pixels.
        const int slack = static_cast<int>(std::ceil(2 * fit.factor)) + 2;
        EXPECT_NEAR(now.left(), onPicture.left(), slack);
        EXPECT_NEAR(now.top(), onPicture.top(), slack);
        EXPECT_NEAR(now.width(), onPicture.width(), slack);
        EXPECT_NEAR(now.height(), onPicture.height(), slack);
    }
    panel->hide();
}

// Not a picture, and a JPEG of 10,001 scans that a decoder would walk for a
// minute on the window's thread: the JPEG gate refuses it before decoding.
TEST_F(SettingCanvas, UnreadablePreviewFileLeavesAnEmptyLabel)
{
    auto *label = widget<QLabel>("labelView");
    label->resize(600, 400);
    // Each case is written over a good preview, so the test sees the broken file clear it and not
    // merely fail on an empty label.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {{"not a picture", QByteArray(64, 'x')}, {"10,001 scans", jpegbomb::manyScans(8192, 10000)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        settingTestAccess::showPreview(*panel, {writePicture(dir.filePath(QStringLiteral("p.jpg")), 827, 1169)});
        const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
        ASSERT_TRUE(writeFileBytes(broken, c.bytes));
        // Disabled so that the check below proves the buttons are given back.
        widget<QPushButton>("btnClearPreview")->setEnabled(false);

        QElapsedTimer clock;
        clock.start();
        settingTestAccess::showPreview(*panel, {broken});
        // Generous for a loaded or sanitizer machine.
        EXPECT_LT(clock.elapsed(), 20000);
        // The label is left empty, and both factors are reset to zero rather than left as the
        // result of a division.
        EXPECT_TRUE(label->pixmap(Qt::ReturnByValue).isNull());
        EXPECT_EQ(settingTestAccess::viewFactorW(*panel), 0.0);
        EXPECT_EQ(settingTestAccess::viewFactorH(*panel), 0.0);
        EXPECT_FALSE(std::isnan(settingTestAccess::viewFactorW(*panel)));
        EXPECT_TRUE(previewButtonsEnabled());
    }
}

// Memory that runs out while the preview is decoded (the test switch makes
// the decode throw, as an allocation inside the decoder does) leaves the
// label empty, as an unreadable file does, and the panel goes on.
TEST_F(SettingCanvas, APreviewThatRunsOutOfMemoryLeavesAnEmptyLabel)
{
    auto *label = widget<QLabel>("labelView");
    label->resize(600, 400);
    const QString page = writePicture(dir.filePath(QStringLiteral("p.jpg")), 827, 1169);
    settingTestAccess::showPreview(*panel, {page});
    ASSERT_FALSE(label->pixmap(Qt::ReturnByValue).isNull());
    widget<QPushButton>("btnClearPreview")->setEnabled(false);

    // The switch is set only for this call and removed at once, so later loads decode normally.
    qputenv("KIV_TEST_ALLOC_FAIL", "preview");
    settingTestAccess::showPreview(*panel, {page});
    qunsetenv("KIV_TEST_ALLOC_FAIL");
    EXPECT_TRUE(label->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(settingTestAccess::previewImage(*panel).isNull());
    EXPECT_EQ(settingTestAccess::viewFactorW(*panel), 0.0);
    EXPECT_TRUE(previewButtonsEnabled());

    // The same file shows again once the switch is gone, so the failure left no lasting state.
    settingTestAccess::showPreview(*panel, {page});
    EXPECT_EQ(settingTestAccess::viewPixmap(*panel)->size(), QSize(283, 400));
}

TEST_F(SettingCanvas, ClearingDropsThePictureButKeepsTheFigures)
{
    auto *label = widget<QLabel>("labelView");
    label->resize(600, 400);
    // Without a view picture only the full picture goes.
    widget<QPushButton>("btnClearPreview")->click();
    // With nothing shown, clearing still empties the full picture.
    EXPECT_TRUE(settingTestAccess::previewImage(*panel).isNull());

    settingTestAccess::showPreview(*panel, {writePicture(dir.filePath(QStringLiteral("p.jpg")), 827, 1169)});
    // Clearing drops the view picture, the full picture and the label's pixmap. The file list, the
    // factors and the band stay as the last fit left them.
    widget<QPushButton>("btnClearPreview")->click();
    EXPECT_EQ(settingTestAccess::viewPixmap(*panel), nullptr);
    EXPECT_TRUE(settingTestAccess::previewImage(*panel).isNull());
    EXPECT_TRUE(label->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(settingTestAccess::previewFiles(*panel).size(), 1);
    EXPECT_DOUBLE_EQ(settingTestAccess::viewFactorW(*panel), 2.9225);
    EXPECT_EQ(settingTestAccess::heiOutDown(*panel), 400);
}

TEST_F(SettingCanvas, EveryInitPreparesThePaneWithOneMenuForGood)
{
    auto *label = widget<QLabel>("labelView");
    label->resize(400, 700);
    settingTestAccess::showPreview(*panel, {writePicture(dir.filePath(QStringLiteral("p.jpg")), 827, 1169)});
    ASSERT_TRUE(settingTestAccess::widthFit(*panel));
    QMenu *menu = settingTestAccess::previewMenu(*panel);
    ASSERT_NE(menu, nullptr);

    // Three inits in a row show that repeated inits neither stack menus nor keep the old picture,
    // the width-fit flag, the region or the preview record.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(panel->init(QString(), QStringLiteral("net;Quelmar.M1;127.0.0.1")));
    EXPECT_EQ(settingTestAccess::viewPixmap(*panel), nullptr);
    EXPECT_FALSE(settingTestAccess::widthFit(*panel));
    EXPECT_EQ(settingTestAccess::roiRect(*panel), QRect());
    EXPECT_FALSE(settingTestAccess::hasPreviewRecord(*panel));
    EXPECT_EQ(settingTestAccess::previewMenu(*panel), menu);
    // The pane holds exactly one menu, the same object as before, with its delete and save entries
    // in that order.
    EXPECT_EQ(widget<QWidget>("tabPreSet")->findChildren<QMenu *>().size(), 1);
    QStringList entries;
    for (QAction *action : menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("删除"), QStringLiteral("保存")}));
    // The drag button follows the running system's product name, by the same rule tested above.
    EXPECT_EQ(settingTestAccess::dragButton(*panel),
              regiongeo::dragButtonFor(QSysInfo::prettyProductName()));
    // The crop controls stay hidden.
    EXPECT_TRUE(widget<QWidget>("btnGetRoi")->isHidden());
    EXPECT_TRUE(widget<QWidget>("btnCancelRoi")->isHidden());
}

TEST_F(SettingCanvas, PreviewRecordHoldsTheFixedValues)
{
    struct Expect
    {
        bool hb7;
        const char *source;
        int dpi;
        const char *duplex;
    };
    // Without HB7 the record scans the auto source at 100 dpi with no duplex mode. With HB7 it
    // scans the platen at 300 dpi, simplex. Every other field holds the same fixed value in both
    // cases.
    for (const Expect &e : {Expect{false, "auto", 100, ""}, Expect{true, "platen", 300, "simplex"}}) {
        SCOPED_TRACE(e.hb7);
        panel->setIsHB7(e.hb7);
        const auto record = settingTestAccess::previewRecord(*panel);
        ASSERT_NE(record, nullptr);
        // The client version joins the host name, "@wek_" and the program version.
        EXPECT_EQ(record->ClientVersion, wekCommon::getHostName() + QStringLiteral("@wek_") + wekCommon::getExeVersion());
        EXPECT_EQ(record->ColorMode, QStringLiteral("auto"));
        EXPECT_EQ(record->OriginalSource, QString::fromLatin1(e.source));
        EXPECT_EQ(record->OriginalSize, QStringLiteral("a4"));
        EXPECT_EQ(record->Resolution, e.dpi);
        EXPECT_EQ(record->ExposureMode, QStringLiteral("text"));
        EXPECT_EQ(record->DuplexMode, QString::fromLatin1(e.duplex));
        EXPECT_EQ(record->DuplexDir, QStringLiteral("book"));
        EXPECT_EQ(record->Compression, QStringLiteral("none"));
        EXPECT_TRUE(record->CompressionRatio.isEmpty());
        EXPECT_EQ(record->Rotation, QStringLiteral("rot_off"));
        EXPECT_EQ(record->FileFormat, QStringLiteral("jpeg"));
        EXPECT_TRUE(record->PdfPassword.isEmpty());
        EXPECT_EQ(record->SpecialMode, QStringLiteral("none"));
        EXPECT_EQ(record->PagesPerFile, 0);
        EXPECT_FALSE(record->NextScanDialog);
        EXPECT_EQ(record->FileName, QStringLiteral("image_preView_number"));
        EXPECT_FALSE(record->Impermeability);
        EXPECT_EQ(record->OriginalMedium, QStringLiteral("Normal1"));
    }
}

} // namespace
