// The page viewer: the zoomable item, showing pages, pointer reports, the
// automatic show and opening a scanned PDF in the desktop's reader.
#include "pagesFixture.h"

#include "common/wekcommon.h"
#include "kivPixItem.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <cmath>
#include <opencv2/imgcodecs.hpp>

namespace {

// One emission of kivPixItem::showPos: the point, its colour and the item's scale at that moment.
struct Report
{
    QPointF point;
    QColor colour;
    double scale = 0;
};

// A picture item in a scene, with its reports collected.
struct ItemBench
{
    // Builds the item from a pixmap of the picture and adds it to the scene, which then owns it.
    // Every showPos emission is appended to reports in order, so a test can count them and check
    // the last one.
    explicit ItemBench(const QImage &picture)
    {
        QPixmap pixmap = QPixmap::fromImage(picture);
        item = new kivPixItem(&pixmap);
        scene.addItem(item);
        QObject::connect(item, &kivPixItem::showPos, [this](QPointF p, QColor c, double s) {
            reports.push_back({p, c, s});
        });
    }
    // Sends one wheel notch at a point in item coordinates; the scene position is mapped from the
    // same point so both agree. In these tests +120 multiplies the scale by 1.1 and -120 by 0.9.
    void wheel(int delta, QPointF at = QPointF(10, 20))
    {
        QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
        event.setDelta(delta);
        event.setPos(at);
        event.setScenePos(item->mapToScene(at));
        event.setOrientation(Qt::Vertical);
        scene.sendEvent(item, &event);
    }
    // Sends a press, move, release or double click at a scene point. Release carries no held
    // buttons, as a real release does, while the other types report the given button as held. The
    // item position is mapped back from the scene point.
    void mouse(QEvent::Type type, Qt::MouseButton button, QPointF scenePos)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(button);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
        event.setScenePos(scenePos);
        event.setPos(item->mapFromScene(scenePos));
        scene.sendEvent(item, &event);
    }
    // Sends a hover move at a point given in item coordinates.
    void hover(QPointF at)
    {
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
        event.setPos(at);
        event.setScenePos(item->mapToScene(at));
        scene.sendEvent(item, &event);
    }
    // The item's own zoom value, read through the test access; tests check it alongside
    // QGraphicsItem::scale() so the two can be seen to agree.
    double scale() const { return kivPixItemTestAccess::scaleValue(*item); }

    QGraphicsScene scene;
    kivPixItem *item = nullptr;
    std::vector<Report> reports;
};

// Red is x mod 256, green is y mod 256 and blue is fixed at 7, so a reported colour shows which
// pixel was read.
QImage ramp(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y, QColor(x % 256, y % 256, 7));
    return picture;
}

} // namespace

TEST(PixItem, FitZoomAndSnapBack)
{
    ItemBench bench(ramp(800, 1000));
    kivPixItem &item = *bench.item;
    // The bounding rectangle is centred on the item's origin: an 800 x 1000 picture spans -400 to
    // 400 and -500 to 500.
    EXPECT_EQ(item.boundingRect(), QRectF(-400, -500, 800, 1000));
    // Fitting into a 400 x 400 view takes the smaller of 400/800 = 0.5 and 400/1000 = 0.4.
    item.setQGraphicsViewWH(400, 400);
    EXPECT_DOUBLE_EQ(bench.scale(), 0.4);
    EXPECT_DOUBLE_EQ(item.scale(), 0.4);

    // Zooming in keeps the point under the pointer in place.
    const QPointF at(100, -50);
    const QPointF before = item.mapToScene(at);
    bench.wheel(120, at);
    EXPECT_NEAR(bench.scale(), 0.44, 1e-12);
    EXPECT_NEAR(item.scale(), 0.44, 1e-12);
    EXPECT_NEAR(item.mapToScene(at).x(), before.x(), 1e-9);
    EXPECT_NEAR(item.mapToScene(at).y(), before.y(), 1e-9);
    ASSERT_EQ(bench.reports.size(), 1u);
    // The reported point counts from the picture's top-left corner: (100, -50) plus the half size
    // (400, 500) gives (500, 450).
    EXPECT_EQ(bench.reports.back().point, QPointF(500, 450));
    EXPECT_NEAR(bench.reports.back().scale, 0.44, 1e-12);

    // Below the fit scale by one step at most, then back to the fitted picture.
    kivPixItemTestAccess::setScaleValue(item, 0.42);
    // From 0.42 one step out gives 0.42 x 0.9 = 0.378, below the fit scale. The next step out
    // returns to exactly 0.4 with the item recentred, instead of another 0.9 step.
    bench.wheel(-120, at);
    EXPECT_NEAR(bench.scale(), 0.378, 1e-12);
    bench.wheel(-120, at);
    EXPECT_DOUBLE_EQ(bench.scale(), 0.4);
    EXPECT_DOUBLE_EQ(item.scale(), 0.4);
    EXPECT_EQ(item.pos(), QPointF(0, 0));

    // From the fit scale: out keeps it fitted and centred, in multiplies by 1.1.
    bench.wheel(-120);
    EXPECT_DOUBLE_EQ(bench.scale(), 0.4);
    EXPECT_EQ(item.pos(), QPointF(0, 0));
}

TEST(PixItem, ZoomInStopsAtFifty)
{
    ItemBench bench(ramp(800, 1000));
    bench.item->setQGraphicsViewWH(400, 400);
    int steps = 0;
    // Steps in until the scale reaches 50; the cap of 200 only ends the loop if the limit never
    // takes hold.
    while (bench.scale() < 50.0 && steps < 200) {
        bench.wheel(120);
        ++steps;
    }
    // 0.4 x 1.1^50 is about 47 and 0.4 x 1.1^51 about 51.6, so 51 steps cross 50 and the last one
    // lands between 50 and 55.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(std::log(50.0 / 0.4) / std::log(1.1))));
    const double top = bench.scale();
    EXPECT_LT(top, 55.0);
    const size_t reports = bench.reports.size();
    // Once the scale is past 50, further steps in neither change it nor emit a report.
    bench.wheel(120);
    bench.wheel(120);
    EXPECT_DOUBLE_EQ(bench.scale(), top);
    EXPECT_EQ(bench.reports.size(), reports);
    // Zooming out still works from there.
    bench.wheel(-120);
    EXPECT_NEAR(bench.scale(), top * 0.9, 1e-9);
}

TEST(PixItem, DragWithTheLeftButtonAndDoubleClickReset)
{
    ItemBench bench(ramp(200, 100));
    kivPixItem &item = *bench.item;
    item.setQGraphicsViewWH(400, 400);

    // A right-button drag must leave the item where it is; only the left button moves it.
    bench.mouse(QEvent::GraphicsSceneMousePress, Qt::RightButton, QPointF(0, 0));
    bench.mouse(QEvent::GraphicsSceneMouseMove, Qt::RightButton, QPointF(30, 20));
    bench.mouse(QEvent::GraphicsSceneMouseRelease, Qt::RightButton, QPointF(30, 20));
    EXPECT_EQ(item.pos(), QPointF(0, 0));

    bench.mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, QPointF(0, 0));
    // With the left button held, the item follows the pointer's scene displacement, here (30, 20).
    bench.mouse(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, QPointF(30, 20));
    EXPECT_NEAR(item.pos().x(), 30, 1e-9);
    EXPECT_NEAR(item.pos().y(), 20, 1e-9);
    bench.mouse(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, QPointF(30, 20));
    // After the release, plain pointer moves no longer drag the item.
    bench.mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, QPointF(90, 90));
    EXPECT_NEAR(item.pos().x(), 30, 1e-9);

    bench.wheel(120);
    // A 200 x 100 picture in a 400 x 400 view fits at min(2, 4) = 2, so the double click after a
    // zoom step returns to 2.0 and recentres the item.
    bench.mouse(QEvent::GraphicsSceneMouseDoubleClick, Qt::LeftButton, QPointF(30, 20));
    EXPECT_DOUBLE_EQ(bench.scale(), 2.0);
    EXPECT_EQ(item.pos(), QPointF(0, 0));
}

TEST(PixItem, HoverReportsThePixelUnderThePointer)
{
    QImage picture = ramp(7, 5);
    picture.setPixelColor(0, 0, QColor(11, 22, 33));
    picture.setPixelColor(6, 4, QColor(99, 88, 77));
    ItemBench bench(picture);
    // Fitting 7 x 5 into 70 x 70 gives min(10, 14) = 10, the scale checked in the first report.
    bench.item->setQGraphicsViewWH(70, 70);
    // Odd width: the left edge lies at -3, reported as 0.5.
    bench.hover(QPointF(-3, -2));
    // (3.4, 1.9) lies in the bottom-right pixel (6, 4). (-5, 0) lies left of the picture, so its
    // report carries an invalid colour.
    bench.hover(QPointF(3.4, 1.9));
    bench.hover(QPointF(-5, 0));
    ASSERT_EQ(bench.reports.size(), 3u);
    EXPECT_EQ(bench.reports[0].point, QPointF(0.5, 0.5));
    EXPECT_EQ(bench.reports[0].colour, QColor(11, 22, 33));
    EXPECT_EQ(bench.reports[1].colour, QColor(99, 88, 77));
    EXPECT_FALSE(bench.reports[2].colour.isValid());
    EXPECT_DOUBLE_EQ(bench.reports[0].scale, 10.0);
}

TEST(PixItem, UnusedSetters)
{
    ItemBench bench(ramp(10, 10));
    kivPixItem &item = *bench.item;
    // The integer is a zoom step count and the scale becomes 1.1 raised to it: 2 gives 1.21 and -1
    // gives 1/1.1.
    item.setScaleValue(2);
    EXPECT_EQ(item.getScaleValue(), 2);
    EXPECT_NEAR(item.scale(), 1.21, 1e-12);
    item.setScaleValue(-1);
    EXPECT_NEAR(item.scale(), 1 / 1.1, 1e-12);
    // After 31 the value still reads -1, so that step count is not taken.
    item.setScaleValue(31);
    EXPECT_EQ(item.getScaleValue(), -1);
    // Zoom state 1 returns to step 0 and scale 1.0.
    item.setZoomState(1);
    EXPECT_EQ(item.getScaleValue(), 0);
    EXPECT_DOUBLE_EQ(item.scale(), 1.0);
    item.setValue(QPointF(2.7, -1.2));
}

TEST(PageViewer, ShownPageIsFittedAndReportsTheScale)
{
    PageWindow w;
    auto &p = w.pages();
    auto *view = w.widget<QGraphicsView>("graphicsView");
    view->resize(400, 400);
    QStringList files;
    for (const char *name : {"p1.jpg", "p2.jpg"}) {
        files << w.outFile(QString::fromLatin1(name));
        writePicture(files.last(), texturedPicture(800, 1000, 3));
    }
    ASSERT_TRUE(w.loadScan(files));
    // Loading alone shows no page in this setup; a page item appears only after a click.
    EXPECT_EQ(p.pixItem(), nullptr);

    // Clicking the second page shows it fitted at 0.4 in the 400 x 400 view, whose scene rectangle
    // is centred on the origin.
    p.click(1);
    ASSERT_NE(p.pixItem(), nullptr);
    EXPECT_EQ(p.curPageIndex(), 1);
    EXPECT_EQ(p.imageSrc().size(), QSize(800, 1000));
    EXPECT_DOUBLE_EQ(p.pixItem()->scale(), 0.4);
    EXPECT_EQ(view->scene(), p.scene());
    EXPECT_EQ(view->sceneRect(), QRectF(-200, -200, 400, 400));
    EXPECT_EQ(p.attrValue(0), QStringLiteral("ori_image_2"));
    // The scale shows as soon as the page does, before any pointer report.
    EXPECT_EQ(w.widget<QLabel>("labelScaling")->text(), QStringLiteral("Scale: 40.00%"));

    QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
    hover.setPos(QPointF(0, 0));
    // A hover at the item's centre (0, 0) reports pixel (400, 500) of the 800 x 1000 page. The
    // tooltip's grey level is that pixel's red channel, and the scale label stays as it was.
    p.scene()->sendEvent(p.pixItem(), &hover);
    EXPECT_EQ(w.widget<QLabel>("labelScaling")->text(), QStringLiteral("Scale: 40.00%"));
    const int red = p.imageSrc().pixelColor(400, 500).red();
    EXPECT_EQ(view->toolTip(), QStringLiteral("X:400,Y:500,GrayLevel:%1").arg(red));

    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    wheel.setDelta(120);
    // One wheel notch raises the scale to 0.44, and the label follows.
    p.scene()->sendEvent(p.pixItem(), &wheel);
    EXPECT_NEAR(p.pixItem()->scale(), 0.44, 1e-12);
    EXPECT_EQ(w.widget<QLabel>("labelScaling")->text(), QStringLiteral("Scale: 44.00%"));

    // A click while the scan button is disabled changes nothing.
    kivPixItem *shown = p.pixItem();
    // A disabled scan button stands for a scan in progress; the click must leave the current page,
    // its item and its zoom untouched.
    w.widget<QPushButton>("btnScan")->setEnabled(false);
    p.click(0);
    EXPECT_EQ(p.curPageIndex(), 1);
    EXPECT_EQ(p.pixItem(), shown);
    EXPECT_NEAR(p.pixItem()->scale(), 0.44, 1e-12);
}

TEST(PageViewer, PictureSourcesByPageState)
{
    PageWindow w;
    auto &p = w.pages();
    w.widget<QGraphicsView>("graphicsView")->resize(100, 100);
    const QString file = w.outFile(QStringLiteral("page.jpg"));
    writePicture(file, cv::Mat(40, 30, CV_8UC3, cv::Scalar(255, 0, 0)));
    ASSERT_TRUE(w.loadScan({file}));

    // An adjusted page shows its adjusted picture and its slider values.
    QImage adjusted(12, 12, QImage::Format_RGB888);
    adjusted.fill(Qt::green);
    // The page is set up as adjusted through its current name, its stored picture and its slider
    // string; "70;x" then shows as light 70 and sharpness 0.
    p.curNames()[0] = QStringLiteral("page-light-1.jpg");
    p.qImages()[0] = adjusted;
    p.adjustValues()[0] = QStringLiteral("70;x");
    p.show(0);
    EXPECT_EQ(p.imageSrc(), adjusted);
    EXPECT_EQ(w.widget<QSlider>("hSliderLight")->value(), 70);
    EXPECT_EQ(w.widget<QSlider>("hSliderSharpness")->value(), 0);

    // A processed ("cv") page without a file shows its matrix, turned from
    // OpenCV's order to RGB.
    p.curNames()[0] = p.imageNames().first();
    // The matrix is red in OpenCV's blue-green-red order, so the shown pixel must read (255, 0,
    // 0). curPic keeps the converted order too, with its first channel at 255.
    p.matsRef()[0] = cv::Mat(20, 10, CV_8UC3, cv::Scalar(0, 0, 255));
    p.codeNamesRef()[0] = QStringLiteral("page_cv_1");
    // An output folder that does not exist, so no produced file can be found for the page.
    p.outPutPath() = w.outFile(QStringLiteral("nowhere"));
    p.show(0);
    ASSERT_EQ(p.imageSrc().size(), QSize(10, 20));
    EXPECT_EQ(p.imageSrc().pixelColor(3, 3), QColor(255, 0, 0));
    EXPECT_EQ(p.curPic().at<cv::Vec3b>(0, 0)[0], 255);

    // A grey matrix shows grey; nothing to show leaves the view empty.
    p.matsRef()[0] = cv::Mat(20, 10, CV_8UC1, cv::Scalar(90));
    p.show(0);
    EXPECT_EQ(p.imageSrc().format(), QImage::Format_Grayscale8);
    // An empty matrix leaves nothing to show: the item is dropped and the view loses its scene.
    p.matsRef()[0] = cv::Mat();
    p.show(0);
    EXPECT_EQ(p.pixItem(), nullptr);
    EXPECT_EQ(w.widget<QGraphicsView>("graphicsView")->scene(), nullptr);
}

TEST(PageViewer, TiffPagesAreShownFromTheirFile)
{
    PageWindow w;
    auto &p = w.pages();
    w.widget<QGraphicsView>("graphicsView")->resize(100, 100);
    const QString tiff = w.outFile(QStringLiteral("pages.tif"));
    // The second page is blue in OpenCV order; showing it from the file must give 40 x 50 and keep
    // blue as blue.
    std::vector<cv::Mat> pages = {cv::Mat(30, 20, CV_8UC3, cv::Scalar(0, 0, 255)),
                                  cv::Mat(50, 40, CV_8UC3, cv::Scalar(255, 0, 0))};
    ASSERT_TRUE(cv::imwritemulti(tiff.toStdString(), pages));
    p.scanParam().Resolution = 300;
    ASSERT_TRUE(w.loadScan({tiff}));
    p.click(1);
    ASSERT_EQ(p.imageSrc().size(), QSize(40, 50));
    EXPECT_EQ(p.imageSrc().pixelColor(5, 5).blue(), 255);
    EXPECT_EQ(p.imageSrc().pixelColor(5, 5).red(), 0);
}

TEST(PageViewer, FullResolutionPagesAreShownFromTheirProducedFiles)
{
    PageWindow w;
    auto &p = w.pages();
    w.widget<QGraphicsView>("graphicsView")->resize(100, 100);
    // The scans sit outside the output folder, yet each page is shown at its own size, 40 x 60 and
    // then 20 x 30.
    QTemporaryDir elsewhere;
    const QString first = elsewhere.filePath(QStringLiteral("s1.jpg"));
    const QString second = elsewhere.filePath(QStringLiteral("s2.jpg"));
    writePicture(first, cv::Mat(30, 20, CV_8UC3, cv::Scalar(0, 0, 255)));
    writePicture(second, cv::Mat(60, 40, CV_8UC3, cv::Scalar(255, 0, 0)));
    p.scanParam().Resolution = 1200;
    p.scanParam().OriginalSource = QStringLiteral("platen");
    ASSERT_TRUE(w.loadScan({first, second}));
    p.click(1);
    EXPECT_EQ(p.imageSrc().size(), QSize(40, 60));
    p.click(0);
    EXPECT_EQ(p.imageSrc().size(), QSize(20, 30));
}

TEST(PageViewer, AutomaticShowAfterAScan)
{
    PageWindow w;
    auto &p = w.pages();
    w.widget<QGraphicsView>("graphicsView")->resize(100, 100);
    const QString jpg = w.outFile(QStringLiteral("a.jpg"));
    writePicture(jpg, texturedPicture(50, 70, 3));
    const QString pdf = w.outFile(QStringLiteral("a.pdf"));
    writeFile(pdf, "%PDF-1.4\n%%EOF\n");
    auto *scan = w.widget<QPushButton>("btnScan");
    UrlRecorder reader;

    // Each case sets whether a scan is running and the two auto-show settings, then expects
    // whether a page item appears and how many times the reader is asked to open the PDF.
    const struct
    {
        QString file;
        bool scanRunning;
        const char *showJpg;
        const char *showPdf;
        bool shown;
        int opened;
    } cases[] = {
        {jpg, true, "yes", "no", true, 0},  {jpg, true, "No", "yes", false, 0},
        {jpg, false, "YES", "no", false, 0}, {pdf, true, "yes", "Yes", false, 1},
        {pdf, true, "yes", "no", false, 0},
    };
    for (const auto &c : cases) {
        wekCommon::setAutoShowJpg(QString::fromLatin1(c.showJpg));
        wekCommon::setAutoShowPdf(QString::fromLatin1(c.showPdf));
        // A running scan is modelled by the scan button being disabled.
        scan->setEnabled(!c.scanRunning);
        reader.opened.clear();
        // Cleared before each case so the loaded file is the only page.
        p.clearAll();
        ASSERT_TRUE(w.loadScan({c.file}));
        // A shown page fits at min(100/50, 100/70) = 1.4286, which gives the 142.86% checked
        // below.
        EXPECT_EQ(p.pixItem() != nullptr, c.shown) << c.file.toStdString() << c.showJpg << c.showPdf;
        // The 50 x 70 page fitted into 100 x 100; nothing shown keeps the placeholder.
        EXPECT_EQ(w.widget<QLabel>("labelScaling")->text(),
                  c.shown ? QStringLiteral("Scale: 142.86%") : QStringLiteral("Scale: 00.00%"));
        ASSERT_EQ(reader.opened.size(), c.opened);
        if (c.opened) {
            EXPECT_EQ(reader.opened.first(), QUrl::fromLocalFile(pdf));
        }
    }
    // Reset after the loop so these settings do not carry into other tests.
    wekCommon::setAutoShowJpg(QString());
    wekCommon::setAutoShowPdf(QString());
}

TEST(PageViewer, PdfClickOpensTheDocumentInTheDesktopReader)
{
    PageWindow w;
    auto &p = w.pages();
    const QString pdf = w.outFile(QStringLiteral("doc.pdf"));
    writeFile(pdf, "%PDF-1.4\n%%EOF\n");
    ASSERT_TRUE(w.loadScan({pdf}));
    {
        // Clicking a PDF page asks the reader to open that file once and shows no page item.
        UrlRecorder reader;
        p.click(0);
        ASSERT_EQ(reader.opened.size(), 1);
        EXPECT_EQ(reader.opened.first(), QUrl::fromLocalFile(pdf));
        EXPECT_EQ(p.pixItem(), nullptr);
        EXPECT_TRUE(w.boxes().isEmpty());
    }
    {
        // When the open is refused, the click reports a tip box instead.
        UrlRecorder refusing(true);
        p.click(0);
        EXPECT_EQ(w.boxes(), QStringList{"tip|Could not find the scanned file or PDF reader"});
    }
}
