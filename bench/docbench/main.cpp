// kiv-docbench: time and peak memory of the document outputs against the
// plain tools doing the same work, each run in a child process of its own.
//
//   kiv-docbench [--pages N] [--repeat R]
//
// OCR: one A4 page at 300 dpi in "chi_sim" through ocrGenerator::startOCR
// against `tesseract page.jpg base -l chi_sim pdf txt` (targets: at most 1.1x
// the command's time and peak memory). OFD: a package of N A4 JPEG pages
// through ofdGenerator::generateOFD against `zip -r` of the same tree (target:
// at most 1.5x), and the package's peak memory for N/5 and N pages (target:
// flat).
#include "ocr/ocrGenerator.h"
#include "ofd/ofdGenerator.h"
#include "textPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <unistd.h>
#include <utility>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

struct ChildRun
{
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// The peak resident memory of a running process (its VmHWM), in MiB; 0 once
// it has ended. The kernel's figure for a reaped child would also count what
// it inherited from this process before starting its program.
double peakMiBOf(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Runs a program and waits for it, reading its peak memory every 2 ms.
ChildRun runChild(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    for (;;) {
        run.peakMiB = std::max(run.peakMiB, peakMiBOf(pid));
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return run;
        usleep(2000);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Best time and lowest peak of repeated runs of two programs, taken in turn
// so that a busy machine weighs on both alike.
std::pair<ChildRun, ChildRun> bestOfPair(int repeat, const std::vector<std::string> &first,
                                         const std::vector<std::string> &second,
                                         const std::function<void()> &before = {})
{
    ChildRun best[2];
    for (int i = 0; i < repeat; ++i)
        for (int which = 0; which < 2; ++which) {
            if (before)
                before();
            const ChildRun run = runChild(which == 0 ? first : second);
            if (!run.ok)
                return {ChildRun(), ChildRun()};
            ChildRun &b = best[which];
            b.seconds = b.ok ? std::min(b.seconds, run.seconds) : run.seconds;
            b.peakMiB = b.ok ? std::min(b.peakMiB, run.peakMiB) : run.peakMiB;
            b.ok = true;
        }
    return {best[0], best[1]};
}

bool renderOcrPage(const QString &path)
{
    QStringList lines;
    for (int line = 1; line <= 30; ++line)
        lines << QStringLiteral("扫描测试 第%1行 文档输出与识别 20240506 KivScanner").arg(line);
    return renderTextPage(path, lines, QSize(2480, 3508), 50);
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

// Draws the OCR page and the scan pages (five distinct, repeated).
int prepareChild(int argc, char **argv, const QString &folder, int pages)
{
    QGuiApplication app(argc, argv);
    if (!renderOcrPage(folder + QStringLiteral("/page.jpg"))) {
        std::fprintf(stderr, "no CJK font to draw the OCR page\n");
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

void report(const char *what, const ChildRun &ours, const ChildRun &tool, double timeTarget, bool memoryTarget)
{
    const double timeRatio = ours.seconds / tool.seconds;
    const double memoryRatio = ours.peakMiB / tool.peakMiB;
    std::printf("%s\n  ours: %.3f s, %.1f MiB peak\n  tool: %.3f s, %.1f MiB peak\n  time ratio %.2f (target <= %.1f): %s\n",
                what, ours.seconds, ours.peakMiB, tool.seconds, tool.peakMiB, timeRatio, timeTarget,
                timeRatio <= timeTarget ? "ok" : "MISSED");
    if (memoryTarget)
        std::printf("  memory ratio %.2f (target <= %.1f): %s\n", memoryRatio, timeTarget,
                    memoryRatio <= timeTarget ? "ok" : "MISSED");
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
    if (argc == 4 && std::strcmp(argv[1], "--prepare-child") == 0)
        return prepareChild(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc == 5 && std::strcmp(argv[1], "--ofd-child") == 0) {
        QCoreApplication app(argc, argv);
        return ofdChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), argv[4]);
    }

    // The measuring process stays small and starts no application object: a
    // child's peak memory counts what it inherited before starting its program.
    int pages = 50;
    int repeat = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pages") == 0)
            pages = std::max(5, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    const QString selfPath = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const std::string self = selfPath.toStdString();
    const std::string dataDir = QFileInfo(selfPath).absolutePath().toStdString();
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    if (!runChild({self, "--prepare-child", root, std::to_string(pages)}).ok)
        return 1;

    // OCR of one page.
    const QString ocrPage = dir.filePath(QStringLiteral("page.jpg"));
    const auto [ocr, cli] = bestOfPair(repeat, {self, "--ocr-child", ocrPage.toStdString(), root + "/ocr_page"},
                                       {"tesseract", ocrPage.toStdString(), root + "/cli_page", "-l", "chi_sim",
                                        "--tessdata-dir", dataDir, "--psm", "3", "-c", "tessedit_create_pdf=1",
                                        "-c", "tessedit_create_txt=1"});
    if (!ocr.ok || !cli.ok) {
        std::fprintf(stderr, "OCR run failed (ours %d, tesseract %d)\n", ocr.ok, cli.ok);
        return 1;
    }
    report("OCR of one A4 page (chi_sim, PDF and text):", ocr, cli, 1.1, true);

    if (!QFile::exists(dir.filePath(QStringLiteral("cli_page.pdf"))) || !QFile::exists(dir.filePath(QStringLiteral("ocr_page.pdf")))) {
        std::fprintf(stderr, "a PDF is missing\n");
        return 1;
    }

    // OFD of many pages.
    const QString scans = dir.filePath(QStringLiteral("scans"));
    const std::string workDir = root + "/ofd_Scan_1";
    const std::string tree = root + "/tree";
    const std::string zipPath = root + "/tree.zip";
    // zip packs the package's own tree, unpacked once.
    if (!runChild({self, "--ofd-child", scans.toStdString(), std::to_string(pages), workDir}).ok
        || !runChild({"unzip", "-q", workDir + ".ofd", "-d", tree}).ok)
        return 1;
    QDir::setCurrent(QString::fromStdString(tree));
    const auto [ofd, zip] = bestOfPair(repeat, {self, "--ofd-child", scans.toStdString(), std::to_string(pages), workDir},
                                       {"zip", "-r", "-q", zipPath, "."},
                                       [&] { QFile::remove(QString::fromStdString(zipPath)); });
    const ChildRun few =
        runChild({self, "--ofd-child", scans.toStdString(), std::to_string(pages / 5), root + "/ofd_few"});
    if (!ofd.ok || !few.ok || !zip.ok) {
        std::fprintf(stderr, "OFD run failed (ours %d, few %d, zip %d)\n", ofd.ok, few.ok, zip.ok);
        return 1;
    }
    qint64 pictureBytes = 0;
    for (const QFileInfo &info : QDir(scans).entryInfoList(QDir::Files))
        pictureBytes += info.size();
    char title[128];
    std::snprintf(title, sizeof title, "OFD package of %d A4 JPEG pages (%.1f MiB of pictures) against zip -r:", pages,
                  pictureBytes / 1048576.0);
    report(title, ofd, zip, 1.5, false);
    std::printf("  peak memory %d pages: %.1f MiB, %d pages: %.1f MiB (target: flat)\n", pages / 5, few.peakMiB, pages,
                ofd.peakMiB);
    return 0;
}
