// kiv-pdftojpgbench: renders a generated A4 PDF of scanned-looking pages at
// 300 dpi to JPEG pages through protocolClient::convertPdfToJpg, and through
// gs and pdfinfo started directly with the same arguments, the two
// interleaved run by run after a warm-up run of each; prints the median time
// of each with the smallest and largest, their ratio run by run, and how much
// the peak memory of this process grew during each of the controller's runs.
//
//   kiv-pdftojpgbench [--pages 20] [--dpi 300] [--repeat 3]
#include "common/wekcommon.h"
#include "peakRss.h"
#include "runStats.h"
#include "protocol/protocolclient.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <spdlog/spdlog.h>

namespace {

constexpr int kProgramWaitMs = 120000;

// A page as a scanner delivers it: a grey-level picture of lines of "text"
// blocks with some noise, the whole A4 page at the given resolution.
QImage scannedPage(int page, int dpi)
{
    const int width = 210 * dpi * 10 / 254, height = 297 * dpi * 10 / 254;
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(245);
    QPainter painter(&image);
    QRandomGenerator random(quint32(page) + 1);
    const int line = dpi / 6;
    for (int y = dpi; y < height - dpi; y += line) {
        for (int x = dpi; x < width - dpi;) {
            const int word = dpi / 8 + int(random.bounded(dpi / 2));
            painter.fillRect(x, y, qMin(word, width - dpi - x), line / 2, QColor(40, 40, 40));
            x += word + dpi / 12;
        }
    }
    painter.end();
    for (int i = 0; i < width * height / 50; ++i) {
        const int x = int(random.bounded(width)), y = int(random.bounded(height));
        image.scanLine(y)[x] = uchar(random.bounded(256));
    }
    return image;
}

bool writePdf(const QString &path, int pages, int dpi)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(dpi);
    QPainter painter(&writer);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        const QImage page = scannedPage(p, dpi);
        painter.drawImage(QRect(0, 0, writer.width(), writer.height()), page);
    }
    return painter.end();
}

// The controller's arguments, given the same way.
QStringList gsArguments(const QString &pdf, const QString &dpi)
{
    QString base = QFileInfo(pdf).absolutePath() + "/" + QFileInfo(pdf).baseName();
    base.replace("%", "%%");
    return {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-r" + dpi, "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
            "-sDEVICE=jpeg", "-sOutputFile=" + base + "_%d.jpg", QFileInfo(pdf).absoluteFilePath()};
}

bool runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(kProgramWaitMs) || !process.waitForFinished(kProgramWaitMs))
        return false;
    process.readAll();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A fresh copy of the PDF in an empty folder (the controller deletes it).
QString freshCopy(const QString &source, const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString copy = QDir(folder).filePath("scan.pdf");
    QFile::copy(source, copy);
    return copy;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pagesOpt("pages", "Pages of the PDF.", "n", "20");
    const QCommandLineOption dpiOpt("dpi", "Resolution of the pages and of the rendering.", "dpi", "300");
    const QCommandLineOption repeatOpt("repeat", "Interleaved runs of each; the median counts.", "n", "3");
    const QCommandLineOption writeOpt("write-pdf", "Internal: write the PDF and exit.", "path");
    parser.addOptions({pagesOpt, dpiOpt, repeatOpt, writeOpt});
    parser.process(app);
    const int pages = qBound(1, parser.value(pagesOpt).toInt(), 200);
    const int dpi = qBound(72, parser.value(dpiOpt).toInt(), 600);
    const int repeats = qBound(1, parser.value(repeatOpt).toInt(), 20);
    if (parser.isSet(writeOpt))
        return writePdf(parser.value(writeOpt), pages, dpi) ? 0 : 1;
    spdlog::set_level(spdlog::level::warn);

    // Written by a child, so that this process's peak memory is the
    // controller's own.
    QTemporaryDir work;
    const QString source = work.filePath("source.pdf");
    if (QProcess::execute(QCoreApplication::applicationFilePath(),
                          {"--write-pdf", source, "--pages", QString::number(pages), "--dpi", QString::number(dpi)})
        != 0) {
        std::fprintf(stderr, "cannot write the PDF\n");
        return 1;
    }
    wekCommon::setLanguageShow("english");
    protocolClient controller(QString(), nullptr);
    const QString dpiText = QString::number(dpi);

    // The controller's runs: time, and the growth of this process's peak over
    // its resident memory before the run (the peak is lowered first).
    QVector<double> controllerMs, directMs, peakGrowth;
    const auto runController = [&](bool counted) {
        const QString pdf = freshCopy(source, work.filePath("controller"));
        const bool fresh = resetPeakRss();
        const double before = fresh ? residentMiB() : peakRssMiB();
        QElapsedTimer timer;
        timer.start();
        const QVector<QString> files = controller.convertPdfToJpg(pdf, dpiText);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (files.size() != pages || QFile::exists(pdf)) {
            std::fprintf(stderr, "the controller rendered %d of %d pages\n", int(files.size()), pages);
            return false;
        }
        if (counted) {
            controllerMs << ms;
            peakGrowth << peakRssMiB() - before;
        }
        return true;
    };
    const auto runDirect = [&](bool counted) {
        const QString pdf = freshCopy(source, work.filePath("direct"));
        QElapsedTimer timer;
        timer.start();
        const bool rendered = runProgram("gs", gsArguments(pdf, dpiText)) && runProgram("pdfinfo", {pdf});
        const double ms = timer.nsecsElapsed() / 1e6;
        if (!rendered) {
            std::fprintf(stderr, "gs or pdfinfo failed\n");
            return false;
        }
        if (counted)
            directMs << ms;
        return true;
    };

    std::printf("pdf:            %d A4 pages at %d dpi, %.1f MiB; %d interleaved runs\n", pages, dpi,
                double(QFileInfo(source).size()) / (1024.0 * 1024.0), repeats);
    std::printf("machine before: %s\n", qPrintable(machineLoad()));
    if (!runController(false) || !runDirect(false)
        || !runInterleaved(repeats, {[&] { return runController(true); }, [&] { return runDirect(true); }}))
        return 1;
    std::printf("machine after:  %s\n", qPrintable(machineLoad()));
    std::printf("controller:     %s ms\n", qPrintable(spreadText(spreadOf(controllerMs), "%.0f")));
    std::printf("gs + pdfinfo:   %s ms\n", qPrintable(spreadText(spreadOf(directMs), "%.0f")));
    const double ratio = spreadOf(controllerMs).median / spreadOf(directMs).median;
    std::printf("ratio:          %s (target <= 1.15): %s\n", qPrintable(ratioText(controllerMs, directMs, "%.3f")),
                verdict(ratio <= 1.15));
    const Spread growth = spreadOf(peakGrowth);
    std::printf("peak RSS growth during a controller run: %s MiB (target <= 20 MiB): %s; peak %.1f MiB\n",
                qPrintable(spreadText(growth)), verdict(growth.median <= 20), peakRssMiB());
    return 0;
}
