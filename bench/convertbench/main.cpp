// kiv-convertbench: runs the picture converter's operations through
// kiv-convert, each as its own process, and prints times and peak memory
// next to their references, as the median of interleaved runs with the
// smallest and largest:
//   pictures to PDF (10, 50 A4 JPEGs) against img2pdf on the same files
//   TIFF enlargement (10, 40 pages)   against kiv-tiffscale-baseline (all
//                                     pages at once) and against ImageMagick's
//                                     convert per page joined by tiffcp
//   TIFF pages to JPEG, TIFF pages to PDF: peak memory from 10 to 40 pages
//   one TIFF page: page 40 against page 1
//   TIFF of 500, 1000, 2000 tiny pages: time per page, to JPEG and to PDF
//   TIFF limits: 300-Mpixel G4 pages of a few hundred bytes (one, 20 and
//                10000 sharing one strip), and 100 real-looking A4 pages
// Usage: kiv-convertbench [--work DIR] [--repeat N] [--chain-pages N]
//                         [--only limits] [--reference KIV-CONVERT]
// (--chain-pages: the tool chain runs on the TIFFs of at most N pages; it
// takes minutes a page on a busy machine; --only limits: the TIFF limits
// alone; --reference: an older kiv-convert interleaved on the real-looking
// pages)
#include "childMeasure.h"
#include "runStats.h"
#include "scanPages.h"
#include "tiffLimits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdio>
#include <functional>
#include <opencv2/core.hpp>
#include <vector>

namespace {
constexpr double kDecodedA4PageMiB = 2480.0 * 3508 * 4 / (1024 * 1024);

QString tool(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// The runs of one contender.
struct Samples
{
    QVector<double> seconds;
    QVector<double> peakMiB;
    bool ok = true;

    // Records the run; false when it failed.
    bool add(const ChildRun &run)
    {
        ok = ok && run.ok;
        if (run.ok) {
            seconds << run.seconds;
            peakMiB << run.peakMiB;
        }
        return run.ok;
    }
};

void line(const char *what, const Samples &s)
{
    if (!s.ok)
        printf("  %-38s FAILED\n", what);
    else
        printf("  %-38s %s s, peak %s MiB\n", what, qPrintable(spreadText(spreadOf(s.seconds), "%.3f")),
               qPrintable(spreadText(spreadOf(s.peakMiB))));
}

// The two contenders' quotient run by run, and of their medians, against
// the target limit (none when 0).
void ratio(const char *what, const QVector<double> &ours, const QVector<double> &theirs, double limit)
{
    const double medians = spreadOf(ours).median / spreadOf(theirs).median;
    printf("  %-38s %s run by run; medians %.2f", what,
           qPrintable(spreadText(spreadOf(runRatios(ours, theirs)), "%.2f")), medians);
    if (limit > 0)
        printf(" (target <= %.2f) %s", limit, medians <= limit ? "ok" : "OVER");
    printf("\n");
}

void copyOver(const QString &from, const QString &to)
{
    QFile::remove(to);
    QFile::copy(from, to);
}

void removeMatching(const QString &dir, const QString &pattern)
{
    for (const QString &name : QDir(dir).entryList({pattern}, QDir::Files))
        QFile::remove(dir + QLatin1Char('/') + name);
}

// Runs the contenders interleaved `repeat` times (after a warm-up run of each
// when warmUp); each contender is a function that runs once and records.
bool interleaved(int repeat, bool warmUp, std::vector<Samples *> samples,
                 const std::vector<std::function<bool()>> &contenders)
{
    if (warmUp) {
        if (!runInterleaved(1, contenders))
            return false;
        for (Samples *s : samples)
            *s = Samples();
    }
    return runInterleaved(repeat, contenders);
}

void picturesToPdf(const QString &work, int repeat)
{
    printf("Pictures to PDF, A4 300-dpi JPEGs\n");
    const QString dir = work + QStringLiteral("/jpeg");
    QDir().mkpath(dir);
    const QStringList all = writeJpegPages(dir, 50);
    if (all.size() != 50) {
        printf("  could not write the pictures\n");
        return;
    }
    const QString img2pdf = QStandardPaths::findExecutable(QStringLiteral("img2pdf"));
    if (img2pdf.isEmpty())
        printf("  img2pdf not installed: no comparison\n");
    Samples ours[2];
    Samples theirs[2];
    const int counts[2] = {10, 50};
    for (int k = 0; k < 2; ++k) {
        const QStringList files = all.mid(0, counts[k]);
        std::vector<std::function<bool()>> contenders = {[&, k, files] {
            return ours[k].add(
                runMeasuredChild(tool("kiv-convert"), QStringList({"pdf", "--size", "a4"}) + files));
        }};
        if (!img2pdf.isEmpty())
            contenders.push_back([&, k, files] {
                return theirs[k].add(runMeasuredChild(
                    img2pdf, QStringList({"--pagesize", "A4", "-o", work + QStringLiteral("/img2pdf.pdf")}) + files));
            });
        interleaved(repeat, true, {&ours[k], &theirs[k]}, contenders);
        printf("  %d pages\n", counts[k]);
        line("kiv-convert pdf", ours[k]);
        if (!img2pdf.isEmpty())
            line("img2pdf", theirs[k]);
    }
    if (img2pdf.isEmpty() || !ours[1].ok || !theirs[1].ok)
        return;
    ratio("time, 50 pages, kiv-convert / img2pdf", ours[1].seconds, theirs[1].seconds, 1.5);
    ratio("peak, 50 pages, kiv-convert / img2pdf", ours[1].peakMiB, theirs[1].peakMiB, 1.0);
    printf("  %-38s %.1f MiB (medians)\n", "peak growth 10 -> 50 pages, kiv-convert",
           spreadOf(ours[1].peakMiB).median - spreadOf(ours[0].peakMiB).median);
}

// The tool chain a user could pick instead: ImageMagick enlarges each page
// into a file of its own, tiffcp joins them, the result replaces the file.
ChildRun imageMagickEnlargement(const QString &convert, const QString &tiffcp, const QString &file, int pages,
                                const QString &pageDir)
{
    ChildRun total;
    QDir(pageDir).removeRecursively();
    QDir().mkpath(pageDir);
    QStringList joined;
    const auto step = [&total](const ChildRun &run) {
        total.seconds += run.seconds;
        total.peakMiB = std::max(total.peakMiB, run.peakMiB);
        return run.ok;
    };
    for (int i = 0; i < pages; ++i) {
        joined << QStringLiteral("%1/page%2.tif").arg(pageDir).arg(i + 1, 3, 10, QLatin1Char('0'));
        // Bilinear, 8 bits and LZW, as kiv-convert enlarges and writes.
        if (!step(runMeasuredChild(convert, {QStringLiteral("%1[%2]").arg(file).arg(i), "-filter", "Triangle",
                                             "-resize", "200%", "-depth", "8", "-compress", "LZW", joined.last()})))
            return total;
    }
    const QString out = pageDir + QStringLiteral("/joined.tif");
    if (!step(runMeasuredChild(tiffcp, joined + QStringList{out})))
        return total;
    QFile::remove(file);
    total.ok = QFile::rename(out, file);
    QDir(pageDir).removeRecursively();
    return total;
}

void tiffOperations(const QString &work, int repeat, int chainPages)
{
    const QString dir = work + QStringLiteral("/tiff");
    QDir().mkpath(dir);
    const int counts[2] = {10, 40};
    QString sources[2];
    for (int k = 0; k < 2; ++k) {
        sources[k] = QStringLiteral("%1/pages%2.tif").arg(dir).arg(counts[k]);
        if (!writeTiffPages(sources[k], counts[k], scanLikePage(1))) {
            printf("could not write %s\n", qPrintable(sources[k]));
            return;
        }
    }

    printf("TIFF enlargement by 2, colour A4 300-dpi pages\n");
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    const QString tiffcp = QStandardPaths::findExecutable(QStringLiteral("tiffcp"));
    if (convert.isEmpty() || tiffcp.isEmpty())
        printf("  ImageMagick's convert or tiffcp (libtiff-tools) not installed: no tool-chain comparison\n");
    const QString copy = QStringLiteral("%1/scale.tif").arg(dir);
    for (int k = 0; k < 2; ++k) {
        Samples ours, base, chain;
        std::vector<std::function<bool()>> contenders = {
            [&] {
                copyOver(sources[k], copy);
                return ours.add(runMeasuredChild(tool("kiv-convert"), {"tiffscale", "--factor", "2", copy}));
            },
            [&] {
                copyOver(sources[k], copy);
                return base.add(runMeasuredChild(tool("kiv-tiffscale-baseline"), {copy, "2"}));
            },
        };
        if (!convert.isEmpty() && !tiffcp.isEmpty() && counts[k] <= chainPages)
            contenders.push_back([&] {
                copyOver(sources[k], copy);
                return chain.add(imageMagickEnlargement(convert, tiffcp, copy, counts[k], dir + "/im-pages"));
            });
        // Long runs: no warm-up.
        interleaved(repeat, false, {}, contenders);
        printf("  %d pages\n", counts[k]);
        line("kiv-convert tiffscale", ours);
        line("all pages at once (baseline)", base);
        if (contenders.size() > 2)
            line("convert per page + tiffcp", chain);
        else if (counts[k] > chainPages)
            printf("  %-38s skipped (--chain-pages %d)\n", "convert per page + tiffcp", chainPages);
        if (ours.ok && base.ok)
            ratio("time, kiv-convert / baseline", ours.seconds, base.seconds, 1.5);
        if (ours.ok && chain.ok && contenders.size() > 2)
            ratio("time, kiv-convert / convert + tiffcp", ours.seconds, chain.seconds, 0);
        QFile::remove(copy);
    }

    printf("TIFF pages to JPEG files, and to PDF (page mode)\n");
    Samples jpegs[2];
    Samples pdfs[2];
    for (int k = 0; k < 2; ++k) {
        interleaved(repeat, true, {&jpegs[k], &pdfs[k]},
                    {[&] {
                         removeMatching(dir, QStringLiteral("pages*_*.jpg"));
                         return jpegs[k].add(runMeasuredChild(tool("kiv-convert"), {"tiff2jpg", sources[k]}));
                     },
                     [&] {
                         return pdfs[k].add(
                             runMeasuredChild(tool("kiv-convert"), {"pdf", "--size", "a4", sources[k]}));
                     }});
        printf("  %d pages\n", counts[k]);
        line("kiv-convert tiff2jpg", jpegs[k]);
        line("kiv-convert pdf", pdfs[k]);
    }
    removeMatching(dir, QStringLiteral("pages*_*.jpg"));
    printf("  %-38s %.1f MiB (medians; one decoded page: %.1f MiB)\n", "peak growth 10 -> 40 pages, tiff2jpg",
           spreadOf(jpegs[1].peakMiB).median - spreadOf(jpegs[0].peakMiB).median, kDecodedA4PageMiB);
    printf("  %-38s %.1f MiB (medians; one decoded page: %.1f MiB)\n", "peak growth 10 -> 40 pages, pdf",
           spreadOf(pdfs[1].peakMiB).median - spreadOf(pdfs[0].peakMiB).median, kDecodedA4PageMiB);

    printf("One page of the 40-page TIFF\n");
    // The page is decoded, not saved: saving would dominate the time.
    Samples first, last;
    interleaved(repeat + 2, true, {&first, &last},
                {[&] { return first.add(runMeasuredChild(tool("kiv-convert"), {"page", "--index", "0", sources[1]})); },
                 [&] {
                     return last.add(runMeasuredChild(tool("kiv-convert"), {"page", "--index", "39", sources[1]}));
                 }});
    line("page 1", first);
    line("page 40", last);
    if (first.ok && last.ok)
        ratio("time, page 40 / page 1", last.seconds, first.seconds, 1.5);
}

void manyTinyPages(const QString &work, int repeat)
{
    printf("TIFF of many tiny pages: time per page stays flat when pages are walked once\n");
    const QString dir = work + QStringLiteral("/tiny");
    QDir().mkpath(dir);
    const int counts[3] = {500, 1000, 2000};
    QString sources[3];
    for (int k = 0; k < 3; ++k) {
        sources[k] = QStringLiteral("%1/tiny%2.tif").arg(dir).arg(counts[k]);
        if (!writeTiffPages(sources[k], counts[k], cv::Mat(16, 16, CV_8UC3, cv::Scalar(40, 120, 200)))) {
            printf("could not write %s\n", qPrintable(sources[k]));
            return;
        }
    }
    Samples jpegs[3];
    Samples pdfs[3];
    std::vector<std::function<bool()>> contenders;
    for (int k = 0; k < 3; ++k) {
        contenders.push_back([&, k] {
            removeMatching(dir, QStringLiteral("tiny*_*.jpg"));
            return jpegs[k].add(runMeasuredChild(tool("kiv-convert"), {"tiff2jpg", sources[k]}));
        });
        contenders.push_back([&, k] {
            return pdfs[k].add(runMeasuredChild(tool("kiv-convert"), {"pdf", "--size", "a4", sources[k]}));
        });
    }
    interleaved(repeat, true, {&jpegs[0], &jpegs[1], &jpegs[2], &pdfs[0], &pdfs[1], &pdfs[2]}, contenders);
    removeMatching(dir, QStringLiteral("tiny*_*.jpg"));
    for (int k = 0; k < 3; ++k) {
        printf("  %d pages\n", counts[k]);
        line("kiv-convert tiff2jpg", jpegs[k]);
        line("kiv-convert pdf", pdfs[k]);
    }
    // Linear work gives 1 (less, with the start-up shared); work that finds
    // every page from the start of the file gives about 4. The 2000-page
    // times are divided by 4 so the quotient is one of time per page.
    const auto perPage = [](const Samples &s, double pages) {
        QVector<double> out;
        for (double t : s.seconds)
            out << t / pages;
        return out;
    };
    if (jpegs[0].ok && jpegs[2].ok)
        ratio("time per page, 2000 / 500, tiff2jpg", perPage(jpegs[2], counts[2]), perPage(jpegs[0], counts[0]), 1.5);
    if (pdfs[0].ok && pdfs[2].ok)
        ratio("time per page, 2000 / 500, pdf", perPage(pdfs[2], counts[2]), perPage(pdfs[0], counts[0]), 1.5);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows while it runs
    QString work = QDir::tempPath() + QStringLiteral("/kiv-convertbench");
    int repeat = 3;
    int chainPages = 40;
    QString only;
    QString reference;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--work"))
            work = args[++i];
        else if (args[i] == QLatin1String("--repeat"))
            repeat = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--chain-pages"))
            chainPages = args[++i].toInt();
        else if (args[i] == QLatin1String("--only"))
            only = args[++i];
        else if (args[i] == QLatin1String("--reference"))
            reference = args[++i];
    }
    QDir().mkpath(work);
    printf("work folder %s (pictures are kept for the next run)\n", qPrintable(work));
    printf("%d interleaved runs of each contender; machine before: %s\n", repeat, qPrintable(machineLoad()));
    if (only.isEmpty()) {
        picturesToPdf(work, repeat);
        tiffOperations(work, repeat, chainPages);
        manyTinyPages(work, repeat);
    }
    if (only.isEmpty() || only == QLatin1String("limits"))
        tiffLimits(work, repeat, reference);
    printf("machine after: %s\n", qPrintable(machineLoad()));
    return 0;
}
