// kiv-pagebench: the page list's loading of a feeder scan of A4 pages, the
// resident memory after it, and pointer reports over a shown A4 page.
//
//   kiv-pagebench [--pages N] [--repeat R]
//
// Targets: loading, less its pauses of 100 ms per page, at most 1.5x a plain
// cv::imread + cv::resize loop over the same files in the same run; resident
// memory after loading under 300 MiB; 1000 pointer reports at most the cost
// of ten pixmap-to-image conversions of the page.
#include "../../tests/mainwindow/mainwindowFixture.h"
#include "pagesTestAccess.h"
#include "peakRss.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {
constexpr int kA4Width = 2480;
constexpr int kA4Height = 3508;
constexpr int kFactor = 5; // a feeder scan of more than 10 pages at 300 dpi
constexpr double kPauseMs = 100.0;

// A page with text-like strokes on white, so it compresses like a scan.
cv::Mat a4Page(int seed)
{
    cv::Mat page(kA4Height, kA4Width, CV_8UC3, cv::Scalar(250, 250, 250));
    cv::RNG rng(static_cast<uint64>(seed) + 1);
    for (int line = 200; line < kA4Height - 200; line += 60)
        for (int x = 200; x < kA4Width - 200; x += 40 + rng.uniform(0, 30))
            cv::rectangle(page, cv::Rect(x, line, 20 + rng.uniform(0, 20), 30),
                          cv::Scalar(rng.uniform(0, 80), rng.uniform(0, 80), rng.uniform(0, 80)), cv::FILLED);
    cv::circle(page, cv::Point(1240, 1754), 600, cv::Scalar(40, 90, 200), 12);
    return page;
}

double baselineMs(const QStringList &files)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &file : files) {
        const cv::Mat page = cv::imread(file.toStdString(), cv::IMREAD_COLOR);
        cv::Mat small;
        cv::resize(page, small, cv::Size(page.cols / kFactor, page.rows / kFactor), 0, 0, cv::INTER_LINEAR);
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("pages"), QStringLiteral("pages of the scan"), QStringLiteral("n"),
                      QStringLiteral("100")});
    parser.addOption({QStringLiteral("repeat"), QStringLiteral("runs, the best is kept"), QStringLiteral("n"),
                      QStringLiteral("3")});
    parser.process(app);
    const int pages = std::max(11, parser.value(QStringLiteral("pages")).toInt());
    const int repeat = std::max(1, parser.value(QStringLiteral("repeat")).toInt());

    QTemporaryDir folder;
    QStringList files;
    std::printf("writing %d A4 pages (%d x %d)...\n", pages, kA4Width, kA4Height);
    for (int i = 0; i < pages; ++i) {
        files << folder.filePath(QStringLiteral("scan_%1.jpg").arg(i + 1));
        cv::imwrite(files.last().toStdString(), a4Page(i % 7));
    }
    baselineMs(files); // the files in the page cache for both sides

    WindowMaker maker;
    std::unique_ptr<MainWindow> window = maker.make(WindowSetup{});
    MainWindowPagesTestAccess access(*window);
    access.outPutPath() = folder.path();
    access.scanParam().OriginalSource = QStringLiteral("adf");
    access.scanParam().Resolution = 300;

    double bestPlain = 1e18;
    double bestLoad = 1e18;
    double residentAfter = 0;
    for (int run = 0; run < repeat; ++run) {
        bestPlain = std::min(bestPlain, baselineMs(files));
        access.clearAll();
        access.scanFiles() = files.toVector();
        access.localPic() = false;
        QElapsedTimer timer;
        timer.start();
        const bool loaded = access.load(files.first());
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6 - pages * kPauseMs;
        if (!loaded || access.picScale() != kFactor) {
            std::printf("loading failed (factor %d)\n", access.picScale());
            return 1;
        }
        bestLoad = std::min(bestLoad, ms);
        residentAfter = std::max(residentAfter, residentMiB());
    }
    std::printf("plain imread+resize: %.0f ms; page list less pauses: %.0f ms; ratio %.2f (target <= 1.50)\n",
                bestPlain, bestLoad, bestLoad / bestPlain);
    std::printf("resident after loading: %.1f MiB (target < 300)\n", residentAfter);

    // One A4 page at full size in the viewer.
    window->findChild<QGraphicsView *>(QStringLiteral("graphicsView"))->resize(600, 800);
    access.show(0);
    if (!access.pixItem()) {
        std::printf("page not shown\n");
        return 1;
    }
    double bestHover = 1e18;
    double bestConvert = 1e18;
    for (int run = 0; run < repeat; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i) {
            QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
            hover.setPos(QPointF(i % 1000 - 500, i % 700 - 350));
            access.scene()->sendEvent(access.pixItem(), &hover);
        }
        bestHover = std::min(bestHover, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        // On the raster back end toImage() only shares the pixmap's buffer;
        // the copy makes it the full conversion a display-server pixmap needs.
        qint64 sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += access.pixmapSrc().toImage().copy().width();
        bestConvert = std::min(bestConvert, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (sum == 0)
            return 1;
    }
    std::printf("1000 pointer reports: %.2f ms; 10 pixmap-to-image conversions: %.2f ms (target: reports <= "
                "conversions)\n",
                bestHover, bestConvert);
    std::printf("peak resident: %.1f MiB\n", peakRssMiB());
    return 0;
}
