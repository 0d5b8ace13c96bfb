// kiv-pagebench: the page list's loading of a feeder scan of textured A4
// pages, the memory it takes, and pointer reports over a shown A4 page.
//
//   kiv-pagebench [--pages N] [--repeat R]
//
// Every run takes each contender once, interleaved, after a warm-up of each;
// every figure is the median of the runs with the smallest and largest:
// - the page list's loading as the user waits for it, its pauses of 100 ms
//   per page included, and its peak memory (target: under 250 MiB);
// - the page list's decoding alone (the files read and reduced as the page
//   list reads them), against a loader that lets libjpeg decode at a reduced
//   size (DCT scaling) and reduces the rest (target: at most its time), and
//   against a full decode reduced afterwards;
// - 1000 pointer reports over a shown A4 page against ten full
//   pixmap-to-image conversions of it (target: the reports cost no more).
#include "../../tests/mainwindow/mainwindowFixture.h"
#include "mainwindow/pageImage.h"
#include "mainwindow/pageReduction.h"
#include "picConvert/pictureReader.h"
#include "pagesTestAccess.h"
#include "peakRss.h"
#include "runStats.h"
#include "scanPages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <jpeglib.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {
constexpr int kFactor = 5; // a feeder scan of more than 10 pages at 300 dpi
constexpr int kDistinctPages = 10;

double msSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// This thread's processor time in ms: what a busy machine does not stretch.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A way of reading the pages: its wall and processor times per run.
struct Decoding
{
    QVector<double> ms;
    QVector<double> cpuMs;
};

// The loader a developer would write to let the decoder scale: libjpeg with
// the largest power-of-two scale whose output still holds the reduced size,
// straight into BGR rows, then reduced the rest of the way. The files are
// the benchmark's own, so libjpeg's default handler (ending the process) is
// enough for errors.
cv::Mat scaledLibjpegPage(const QString &path, int factor)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return cv::Mat();
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    const cv::Size target(std::max(1, int(info.image_width) / factor), std::max(1, int(info.image_height) / factor));
    info.scale_num = 1;
    for (unsigned denominator = 8; denominator >= 1; denominator /= 2) {
        info.scale_denom = denominator;
        jpeg_calc_output_dimensions(&info);
        if (int(info.output_width) >= target.width && int(info.output_height) >= target.height)
            break;
    }
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    cv::Mat page(int(info.output_height), int(info.output_width), CV_8UC3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = page.ptr<uchar>(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    cv::Mat small;
    cv::resize(page, small, target, 0, 0, cv::INTER_LINEAR);
    return small;
}

// Times one way of reading every file reduced by kFactor; false when a page
// does not come out at the reduced size.
template <typename Read>
bool timeDecoding(const QStringList &files, Decoding &times, Read read)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuMs();
    for (const QString &file : files)
        if (read(file).size() != cv::Size(kA4Width300 / kFactor, kA4Height300 / kFactor))
            return false;
    times.cpuMs << threadCpuMs() - cpuStart;
    times.ms << msSince(timer);
    return true;
}

void printLine(const char *what, const QVector<double> &values, const char *unit)
{
    std::printf("%-34s %s %s\n", what, qPrintable(spreadText(spreadOf(values))), unit);
}

void printRatio(const char *what, const QVector<double> &ours, const QVector<double> &theirs, const char *target)
{
    std::printf("%-34s %s, run by run; medians %.2f %s\n", what,
                qPrintable(spreadText(spreadOf(runRatios(ours, theirs)), "%.2f")),
                spreadOf(ours).median / spreadOf(theirs).median, target);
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
    parser.addOption({QStringLiteral("repeat"), QStringLiteral("interleaved runs, the median is kept"),
                      QStringLiteral("n"), QStringLiteral("5")});
    parser.process(app);
    const int pages = std::clamp(parser.value(QStringLiteral("pages")).toInt(), 11, kivpages::kMaxShownPages);
    const int repeat = std::max(1, parser.value(QStringLiteral("repeat")).toInt());

    QTemporaryDir folder;
    QStringList files;
    std::printf("writing %d textured A4 pages (%d x %d, JPEG quality 90, %d distinct)...\n", pages, kA4Width300,
                kA4Height300, kDistinctPages);
    const QStringList distinct = writeJpegPages(folder.path(), kDistinctPages);
    if (distinct.size() != kDistinctPages)
        return 1;
    qint64 bytes = 0;
    for (int i = 0; i < pages; ++i) {
        files << folder.filePath(QStringLiteral("scan_%1.jpg").arg(i + 1));
        if (!QFile::copy(distinct.at(i % kDistinctPages), files.last()))
            return 1;
        bytes += QFile(files.last()).size();
    }
    std::printf("%.1f MiB of JPEG, %.0f KiB a page on average\n", bytes / 1048576.0, bytes / 1024.0 / pages);

    WindowMaker maker;
    std::unique_ptr<MainWindow> window = maker.make(WindowSetup{});
    MainWindowPagesTestAccess access(*window);
    access.outPutPath() = folder.path();
    access.scanParam().OriginalSource = QStringLiteral("adf");
    access.scanParam().Resolution = 300;

    QVector<double> waitMs, peakMiB, residentAfter;
    Decoding listDecode, scaledLoader, fullDecode;
    bool peakKnown = true;
    const auto loadList = [&] {
        access.clearAll();
        access.scanFiles() = files.toVector();
        access.localPic() = false;
        peakKnown = resetPeakRss() && peakKnown;
        QElapsedTimer timer;
        timer.start();
        const bool loaded = access.load(files.first());
        waitMs << msSince(timer);
        peakMiB << peakRssMiB();
        residentAfter << residentMiB();
        if (!loaded || access.picScale() != kFactor || access.mats().size() != pages) {
            std::printf("loading failed (factor %d)\n", access.picScale());
            return false;
        }
        return true;
    };
    const std::vector<std::function<bool()>> contenders = {
        loadList,
        [&] { return timeDecoding(files, listDecode, [](const QString &f) {
                  picconv::PictureReader reader(f);
                  return reader.open() ? reader.readMatrix(0, kFactor, picconv::PictureReader::Matrix::Colour)
                                       : cv::Mat(); }); },
        [&] { return timeDecoding(files, scaledLoader, [](const QString &f) {
                  return scaledLibjpegPage(f, kFactor); }); },
        [&] { return timeDecoding(files, fullDecode, [](const QString &f) {
                  return picconv::reducedMatrix(cv::imread(kivpages::localPath(f), cv::IMREAD_COLOR), kFactor); }); },
    };
    std::printf("machine before: %s\n", qPrintable(machineLoad()));
    // One warm-up run of each, not counted: the files in the page cache, the
    // decoders' tables built.
    if (!runInterleaved(1, contenders))
        return 1;
    for (QVector<double> *figures : {&waitMs, &peakMiB, &residentAfter})
        figures->clear();
    listDecode = scaledLoader = fullDecode = Decoding();
    if (!runInterleaved(repeat, contenders))
        return 1;
    std::printf("machine after:  %s\n", qPrintable(machineLoad()));

    std::printf("%d pages reduced by %d, %d interleaved runs:\n", pages, kFactor, repeat);
    printLine("page list, what the user waits:", waitMs, "ms");
    std::printf("%-34s %d ms of them\n", "  of which built-in pauses:", pages * 100);
    printLine("page list's decoding:", listDecode.ms, "ms");
    printLine("libjpeg reduced-size loader:", scaledLoader.ms, "ms");
    printLine("full decode, then reduced:", fullDecode.ms, "ms");
    printRatio("decoding / reduced-size loader:", listDecode.ms, scaledLoader.ms, "(target <= 1.00)");
    printRatio("decoding / full decode:", listDecode.ms, fullDecode.ms, "");
    std::printf("processor time of the same runs:\n");
    printLine("page list's decoding:", listDecode.cpuMs, "ms");
    printLine("libjpeg reduced-size loader:", scaledLoader.cpuMs, "ms");
    printLine("full decode, then reduced:", fullDecode.cpuMs, "ms");
    printRatio("decoding / reduced-size loader:", listDecode.cpuMs, scaledLoader.cpuMs, "");
    if (peakKnown)
        printLine("peak RSS while loading:", peakMiB, "MiB (target < 250)");
    else
        std::printf("peak RSS while loading: not measured (the kernel does not reset the peak)\n");
    printLine("resident after loading:", residentAfter, "MiB");

    // One A4 page at full size in the viewer.
    window->findChild<QGraphicsView *>(QStringLiteral("graphicsView"))->resize(600, 800);
    access.show(0);
    if (!access.pixItem()) {
        std::printf("page not shown\n");
        return 1;
    }
    QVector<double> hoverMs, convertMs;
    const std::vector<std::function<bool()>> viewer = {
        [&] {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < 1000; ++i) {
                QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
                hover.setPos(QPointF(i % 1000 - 500, i % 700 - 350));
                access.scene()->sendEvent(access.pixItem(), &hover);
            }
            hoverMs << msSince(timer);
            return true;
        },
        [&] {
            QElapsedTimer timer;
            timer.start();
            // On the raster back end toImage() only shares the pixmap's
            // buffer; the copy makes it the full conversion a display-server
            // pixmap needs.
            qint64 sum = 0;
            for (int i = 0; i < 10; ++i)
                sum += access.pixmapSrc().toImage().copy().width();
            convertMs << msSince(timer);
            return sum > 0;
        },
    };
    if (!runInterleaved(repeat, viewer))
        return 1;
    printLine("1000 pointer reports:", hoverMs, "ms");
    printLine("10 pixmap-to-image conversions:", convertMs, "ms (target: reports <= conversions)");
    return 0;
}
