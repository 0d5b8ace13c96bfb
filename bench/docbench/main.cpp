// kiv-docbench: time and peak memory of the document outputs against the
// plain tools doing the same work, each run in a child process of its own,
// the contenders interleaved run by run; every figure is the median of the
// runs with the smallest and largest.
//
//   kiv-docbench [--pages N] [--repeat R]
//
// OCR: three textured A4 pages at 300 dpi in "chi_sim" (body text, small
// text over a photo, two columns) through ocrGenerator::startOCR against
// `tesseract page.jpg base -l chi_sim --psm 3` making PDF and text, the same
// page segmentation (targets: at most 1.1x the command's time and peak
// memory); then where the program's memory goes: the libraries at start,
// the model's load, the recognition. OFD: a package of N A4 JPEG pages
// through ofdGenerator::generateOFD against `zip -r` of the same tree
// (target: at most 1.5x), and the package's peak memory for N/5 and N pages
// (target: flat).
#include "childMeasure.h"
#include "benchChild.h"
#include "ocr/ocrGenerator.h"
#include "ofd/ofdGenerator.h"
#include "peakRss.h"
#include "runStats.h"
#include "textPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

constexpr int kOcrPages = 3;

// The runs of one contender.
struct Samples
{
    QVector<double> seconds;
    QVector<double> peakMiB;

    bool add(const ChildRun &run)
    {
        if (run.ok) {
            seconds << run.seconds;
            peakMiB << run.peakMiB;
        }
        return run.ok;
    }
};

QStringList textLines(int count, int seed)
{
    static const char *const kPhrases[] = {
        "扫描测试 文档输出与识别", "多功能一体机 网络扫描 自动进纸", "合同编号 20240506 第三页",
        "本页内容用于检查文字识别的速度", "KivScanner 300 dpi A4", "日期 2024年5月6日 金额 1280.00 元",
    };
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1 %2 第%3行").arg(QString::fromUtf8(kPhrases[(i + seed) % 6]),
                                                 QString::fromUtf8(kPhrases[(i * 5 + seed + 1) % 6]))
                     .arg(i + 1);
    return lines;
}

// Text drawn on white, made to look scanned: tinted paper, the softness of
// the scanner's optics and its grain; photo adds a grainy picture below the
// text.
cv::Mat scannedLook(const cv::Mat &drawn, bool photo, int seed)
{
    cv::Mat page;
    cv::GaussianBlur(drawn, page, cv::Size(3, 3), 0.8);
    cv::multiply(page, cv::Scalar(0.93, 0.95, 0.97), page);
    cv::RNG rng(static_cast<uint64>(seed) + 11);
    if (photo) {
        cv::Mat picture(1100, 1800, CV_8UC3);
        for (int y = 0; y < picture.rows; ++y)
            for (int x = 0; x < picture.cols; ++x)
                picture.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(60 + x * 150 / picture.cols),
                                                        uchar(90 + y * 120 / picture.rows), uchar((x + y) % 200));
        picture.copyTo(page(cv::Rect(340, 2150, picture.cols, picture.rows)));
    }
    cv::Mat grain(page.size(), CV_16SC3);
    rng.fill(grain, cv::RNG::NORMAL, 0, 7);
    cv::Mat noisy;
    page.convertTo(noisy, CV_16SC3);
    noisy += grain;
    noisy.convertTo(page, CV_8UC3);
    return page;
}

// Three A4 pages at 300 dpi: body text, smaller text over a photo, two
// columns. False when no CJK font draws them.
bool renderOcrPages(const QString &folder)
{
    const QString drawn = folder + QStringLiteral("/drawn.jpg");
    const auto draw = [&](const QStringList &lines, const QSize &size, int pixelSize) {
        return renderTextPage(drawn, lines, size, pixelSize) ? cv::imread(drawn.toStdString()) : cv::Mat();
    };
    const cv::Mat body = draw(textLines(30, 0), QSize(2480, 3508), 50);
    const cv::Mat small = draw(textLines(26, 2), QSize(2480, 3508), 36);
    cv::Mat columns;
    const cv::Mat left = draw(textLines(40, 4), QSize(1240, 3508), 34);
    const cv::Mat right = draw(textLines(40, 1), QSize(1240, 3508), 34);
    QFile::remove(drawn);
    if (body.empty() || small.empty() || left.empty() || right.empty())
        return false;
    cv::hconcat(left, right, columns);
    const cv::Mat pages[kOcrPages] = {scannedLook(body, false, 1), scannedLook(small, true, 2),
                                      scannedLook(columns, false, 3)};
    for (int i = 0; i < kOcrPages; ++i)
        if (!cv::imwrite(QStringLiteral("%1/ocr_%2.jpg").arg(folder).arg(i + 1).toStdString(), pages[i],
                         {cv::IMWRITE_JPEG_QUALITY, 90}))
            return false;
    return true;
}

// An A4 page of scanned-looking content: gradients with grain, about the
// size a scanner's JPEG has.
bool renderScanPage(const QString &path, quint32 seed)
{
    QImage page(2480, 3508, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < page.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(page.scanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            const int grain = static_cast<int>(random.bounded(24));
            line[x] = qRgb(200 + grain, (x / 10 + grain) & 0xff, (y / 14 + grain) & 0xff);
        }
    }
    return page.save(path, "JPEG", 85);
}

int ocrChild(const char *page, const char *base)
{
    ocrGenerator generator;
    return generator.startOCR(page, base) == ocrGenerator::OcrDone ? 0 : 1;
}

// Where the OCR child's memory goes, as one line "start engine peak" in MiB:
// resident at start (the libraries the program links), the peak of loading
// the model alone, and the peak of the whole OCR of the page afterwards.
int ocrStagesChild(int argc, char **argv)
{
    const double start = residentMiB();
    QCoreApplication app(argc, argv);
    double engine = 0;
    {
        tesseract::TessBaseAPI api;
        if (api.Init(QFile::encodeName(QCoreApplication::applicationDirPath()).constData(), "chi_sim") != 0)
            return 1;
        engine = peakRssMiB();
        api.End();
    }
    ocrGenerator generator;
    if (generator.startOCR(argv[2], argv[3]) != ocrGenerator::OcrDone)
        return 1;
    std::printf("%.1f %.1f %.1f\n", start, engine, peakRssMiB());
    return 0;
}

// Draws the OCR pages and the scan pages (five distinct, repeated).
int prepareChild(int argc, char **argv, const QString &folder, int pages)
{
    QGuiApplication app(argc, argv);
    if (!renderOcrPages(folder)) {
        std::fprintf(stderr, "no CJK font to draw the OCR pages\n");
        return 1;
    }
    const QString scans = folder + QStringLiteral("/scans");
    QDir().mkpath(scans);
    for (int k = 1; k <= pages; ++k) {
        const QString page = QStringLiteral("%1/Scan_%2.jpg").arg(scans).arg(k);
        const QString model = QStringLiteral("%1/Scan_%2.jpg").arg(scans).arg((k - 1) % 5 + 1);
        if (k <= 5 ? !renderScanPage(page, k) : !QFile::copy(model, page))
            return 1;
    }
    return 0;
}

int ofdChild(const QString &folder, int pages, const char *workDir)
{
    QVector<QString> files;
    for (int k = 1; k <= pages; ++k)
        files << QStringLiteral("%1/Scan_%2.jpg").arg(folder).arg(k);
    ofdGenerator generator;
    return generator.generateOFD(files, files.size(), workDir, 652, 923) ? 0 : 1;
}

void line(const char *what, const Samples &s)
{
    std::printf("  %-10s %s s, peak %s MiB\n", what, qPrintable(spreadText(spreadOf(s.seconds), "%.3f")),
                qPrintable(spreadText(spreadOf(s.peakMiB))));
}

void ratio(const char *what, const QVector<double> &ours, const QVector<double> &tool, double target)
{
    const double medians = spreadOf(ours).median / spreadOf(tool).median;
    std::printf("  %s ratio %s run by run; medians %.2f (target <= %.1f): %s\n", what,
                qPrintable(spreadText(spreadOf(runRatios(ours, tool)), "%.2f")), medians, target,
                medians <= target ? "ok" : "MISSED");
}

// Per run, the sum of the pages' times and the largest of their peaks.
Samples acrossPages(const Samples *pages, int count)
{
    Samples all;
    for (int run = 0; run < pages[0].seconds.size(); ++run) {
        double seconds = 0;
        double peak = 0;
        for (int p = 0; p < count; ++p) {
            seconds += pages[p].seconds.value(run);
            peak = std::max(peak, pages[p].peakMiB.value(run));
        }
        all.seconds << seconds;
        all.peakMiB << peak;
    }
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    // The drawing child needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--ocr-child") == 0) {
        QCoreApplication app(argc, argv);
        return ocrChild(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--ocr-stages-child") == 0)
        return ocrStagesChild(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--prepare-child") == 0)
        return prepareChild(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc == 5 && std::strcmp(argv[1], "--ofd-child") == 0) {
        QCoreApplication app(argc, argv);
        return ofdChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), argv[4]);
    }

    QCoreApplication app(argc, argv);
    int pages = 50;
    int repeat = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pages") == 0)
            pages = std::max(5, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString dataDir = QCoreApplication::applicationDirPath();
    QTemporaryDir dir;
    const QString root = dir.path();
    if (!runMeasuredChild(self, {"--prepare-child", root, QString::number(pages)}).ok)
        return 1;
    std::printf("%d interleaved runs of each contender; machine before: %s\n", repeat, qPrintable(machineLoad()));

    // OCR of each page by both, interleaved run by run.
    Samples ours[kOcrPages], cli[kOcrPages];
    std::vector<std::function<bool()>> contenders;
    for (int p = 0; p < kOcrPages; ++p) {
        const QString page = QStringLiteral("%1/ocr_%2.jpg").arg(root).arg(p + 1);
        const QString oursBase = QStringLiteral("%1/ours_%2").arg(root).arg(p + 1);
        const QString cliBase = QStringLiteral("%1/cli_%2").arg(root).arg(p + 1);
        contenders.push_back([&, p, page, oursBase] {
            return ours[p].add(runMeasuredChild(self, {"--ocr-child", page, oursBase}));
        });
        contenders.push_back([&, p, page, cliBase] {
            return cli[p].add(runMeasuredChild(
                "tesseract", {page, cliBase, "-l", "chi_sim", "--tessdata-dir", dataDir, "--psm", "3", "-c",
                              "tessedit_create_pdf=1", "-c", "tessedit_create_txt=1"}));
        });
    }
    if (!runInterleaved(repeat, contenders)) {
        std::fprintf(stderr, "an OCR run failed\n");
        return 1;
    }
    for (int p = 0; p < kOcrPages; ++p)
        if (!QFile::exists(QStringLiteral("%1/ours_%2.pdf").arg(root).arg(p + 1))
            || !QFile::exists(QStringLiteral("%1/cli_%2.pdf").arg(root).arg(p + 1))) {
            std::fprintf(stderr, "a PDF is missing\n");
            return 1;
        }
    const char *const pageNames[kOcrPages] = {"body text", "small text over a photo", "two columns"};
    std::printf("OCR of textured A4 pages (chi_sim, automatic page segmentation, PDF and text):\n");
    for (int p = 0; p < kOcrPages; ++p) {
        std::printf(" page %d, %s\n", p + 1, pageNames[p]);
        line("ours:", ours[p]);
        line("tesseract:", cli[p]);
    }
    const Samples oursAll = acrossPages(ours, kOcrPages);
    const Samples cliAll = acrossPages(cli, kOcrPages);
    std::printf(" all %d pages (per run: the times added, the largest peak)\n", kOcrPages);
    line("ours:", oursAll);
    line("tesseract:", cliAll);
    ratio("time", oursAll.seconds, cliAll.seconds, 1.1);
    ratio("memory", oursAll.peakMiB, cliAll.peakMiB, 1.1);

    // Where the program's memory goes, on the body-text page.
    QVector<double> start, engine, whole;
    for (int run = 0; run < repeat; ++run) {
        const QList<QByteArray> stages = runChildFigures(
            {"--ocr-stages-child", root + "/ocr_1.jpg", root + "/stages"}, QProcessEnvironment(), 3, 600000);
        if (stages.isEmpty())
            return 1;
        start << stages[0].toDouble();
        engine << stages[1].toDouble();
        whole << stages[2].toDouble();
    }
    std::printf(" ours, page 1, in MiB: resident at start (libraries) %s; peak after loading the model %s; peak "
                "of the whole OCR %s\n",
                qPrintable(spreadText(spreadOf(start))), qPrintable(spreadText(spreadOf(engine))),
                qPrintable(spreadText(spreadOf(whole))));

    // OFD of many pages.
    const QString scans = dir.filePath(QStringLiteral("scans"));
    const QString workDir = root + "/ofd_Scan_1";
    const QString tree = root + "/tree";
    const QString zipPath = root + "/tree.zip";
    // zip packs the package's own tree, unpacked once.
    if (!runMeasuredChild(self, {"--ofd-child", scans, QString::number(pages), workDir}).ok
        || !runMeasuredChild("unzip", {"-q", workDir + ".ofd", "-d", tree}).ok)
        return 1;
    Samples ofd, zip, few;
    const bool ofdDone = runInterleaved(
        repeat, {[&] { return ofd.add(runMeasuredChild(self, {"--ofd-child", scans, QString::number(pages), workDir})); },
                 [&] {
                     QFile::remove(zipPath);
                     return zip.add(runMeasuredChild("zip", {"-r", "-q", zipPath, "."}, tree));
                 },
                 [&] {
                     return few.add(
                         runMeasuredChild(self, {"--ofd-child", scans, QString::number(pages / 5), root + "/ofd_few"}));
                 }});
    if (!ofdDone) {
        std::fprintf(stderr, "an OFD run failed\n");
        return 1;
    }
    qint64 pictureBytes = 0;
    for (const QFileInfo &info : QDir(scans).entryInfoList(QDir::Files))
        pictureBytes += info.size();
    std::printf("OFD package of %d A4 JPEG pages (%.1f MiB of pictures) against zip -r:\n", pages,
                pictureBytes / 1048576.0);
    line("ours:", ofd);
    line("zip:", zip);
    ratio("time", ofd.seconds, zip.seconds, 1.5);
    std::printf("  peak memory %d pages: %s MiB, %d pages: %s MiB (target: flat)\n", pages / 5,
                qPrintable(spreadText(spreadOf(few.peakMiB))), pages, qPrintable(spreadText(spreadOf(ofd.peakMiB))));
    std::printf("machine after: %s\n", qPrintable(machineLoad()));
    return 0;
}
