// kiv-convertbench: runs the picture converter's operations through
// kiv-convert, each as its own process, and prints times, ratios and peak
// memory next to their references:
//   pictures to PDF (50 A4 JPEGs)   against img2pdf on the same files
//   TIFF enlargement (10, 40 pages) against kiv-tiffscale-baseline
//   TIFF pages to JPEG, TIFF pages to PDF: peak memory from 10 to 40 pages
//   one TIFF page: page 40 against page 1
//   TIFF of 500, 1000, 2000 tiny pages: time per page, to JPEG and to PDF
// Usage: kiv-convertbench [--work DIR] [--repeat N]
#include "benchPictures.h"
#include "childRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdio>
#include <opencv2/core.hpp>

namespace {
constexpr double kDecodedA4PageMb = 2480.0 * 3508 * 4 / (1024 * 1024);

QString tool(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

void line(const char *what, const ChildRun &run)
{
    if (!run.ok)
        printf("  %-44s FAILED\n", what);
    else
        printf("  %-44s %8.3f s %9.1f MB\n", what, run.seconds, run.peakMb);
}

void ratio(const char *what, double value, double limit)
{
    printf("  %-44s %8.2f   (target <= %.2f) %s\n", what, value, limit, value <= limit ? "ok" : "OVER");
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
    ChildRun ours[2];
    ChildRun theirs[2];
    const int counts[2] = {10, 50};
    for (int k = 0; k < 2; ++k) {
        const QStringList files = all.mid(0, counts[k]);
        ours[k] = bestOf(repeat, tool("kiv-convert"), QStringList({"pdf", "--size", "a4"}) + files, [] {});
        printf("  %d pages\n", counts[k]);
        line("kiv-convert pdf", ours[k]);
        if (!img2pdf.isEmpty()) {
            theirs[k] = bestOf(repeat, img2pdf,
                               QStringList({"--pagesize", "A4", "-o", work + QStringLiteral("/img2pdf.pdf")}) + files,
                               [] {});
            line("img2pdf", theirs[k]);
        }
    }
    if (img2pdf.isEmpty()) {
        printf("  img2pdf not installed: no comparison\n");
        return;
    }
    if (ours[1].ok && theirs[1].ok) {
        ratio("time, 50 pages, kiv-convert / img2pdf", ours[1].seconds / theirs[1].seconds, 1.5);
        ratio("peak, 50 pages, kiv-convert / img2pdf", ours[1].peakMb / theirs[1].peakMb, 1.0);
        printf("  %-44s %8.1f MB\n", "peak growth 10 -> 50 pages, kiv-convert", ours[1].peakMb - ours[0].peakMb);
    }
}

void tiffOperations(const QString &work, int repeat)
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
    for (int k = 0; k < 2; ++k) {
        const QString copy = QStringLiteral("%1/scale.tif").arg(dir);
        printf("  %d pages\n", counts[k]);
        const ChildRun ours = bestOf(1, tool("kiv-convert"), {"tiffscale", "--factor", "2", copy},
                                     [&] { copyOver(sources[k], copy); });
        line("kiv-convert tiffscale", ours);
        const ChildRun base = bestOf(1, tool("kiv-tiffscale-baseline"), {copy, "2"},
                                     [&] { copyOver(sources[k], copy); });
        line("all pages at once (baseline)", base);
        if (ours.ok && base.ok)
            ratio("time, kiv-convert / baseline", ours.seconds / base.seconds, 1.5);
        QFile::remove(copy);
    }

    printf("TIFF pages to JPEG files, and to PDF (page mode)\n");
    ChildRun jpegs[2];
    ChildRun pdfs[2];
    for (int k = 0; k < 2; ++k) {
        printf("  %d pages\n", counts[k]);
        jpegs[k] = bestOf(repeat, tool("kiv-convert"), {"tiff2jpg", sources[k]},
                          [&] { removeMatching(dir, QStringLiteral("pages*_*.jpg")); });
        line("kiv-convert tiff2jpg", jpegs[k]);
        pdfs[k] = bestOf(repeat, tool("kiv-convert"), {"pdf", "--size", "a4", sources[k]}, [] {});
        line("kiv-convert pdf", pdfs[k]);
    }
    removeMatching(dir, QStringLiteral("pages*_*.jpg"));
    printf("  %-44s %8.1f MB (one decoded page: %.1f MB)\n", "peak growth 10 -> 40 pages, tiff2jpg",
           jpegs[1].peakMb - jpegs[0].peakMb, kDecodedA4PageMb);
    printf("  %-44s %8.1f MB (one decoded page: %.1f MB)\n", "peak growth 10 -> 40 pages, pdf",
           pdfs[1].peakMb - pdfs[0].peakMb, kDecodedA4PageMb);

    printf("One page of the 40-page TIFF\n");
    // The page is decoded, not saved: saving would dominate the time.
    const ChildRun first = bestOf(repeat + 2, tool("kiv-convert"), {"page", "--index", "0", sources[1]}, [] {});
    const ChildRun last = bestOf(repeat + 2, tool("kiv-convert"), {"page", "--index", "39", sources[1]}, [] {});
    line("page 1", first);
    line("page 40", last);
    if (first.ok && last.ok)
        ratio("time, page 40 / page 1", last.seconds / first.seconds, 1.5);
}
void manyTinyPages(const QString &work, int repeat)
{
    printf("TIFF of many tiny pages: time per page stays flat when pages are walked once\n");
    const QString dir = work + QStringLiteral("/tiny");
    QDir().mkpath(dir);
    const int counts[3] = {500, 1000, 2000};
    ChildRun jpegs[3];
    ChildRun pdfs[3];
    for (int k = 0; k < 3; ++k) {
        const QString source = QStringLiteral("%1/tiny%2.tif").arg(dir).arg(counts[k]);
        if (!writeTiffPages(source, counts[k], cv::Mat(16, 16, CV_8UC3, cv::Scalar(40, 120, 200)))) {
            printf("could not write %s\n", qPrintable(source));
            return;
        }
        printf("  %d pages\n", counts[k]);
        jpegs[k] = bestOf(repeat, tool("kiv-convert"), {"tiff2jpg", source},
                          [&] { removeMatching(dir, QStringLiteral("tiny*_*.jpg")); });
        line("kiv-convert tiff2jpg", jpegs[k]);
        pdfs[k] = bestOf(repeat, tool("kiv-convert"), {"pdf", "--size", "a4", source}, [] {});
        line("kiv-convert pdf", pdfs[k]);
    }
    removeMatching(dir, QStringLiteral("tiny*_*.jpg"));
    // Linear work gives 1 (less, with the start-up shared); work that finds
    // every page from the start of the file gives about 4.
    auto perPageRatio = [&counts](const ChildRun *runs) {
        return (runs[2].seconds / counts[2]) / (runs[0].seconds / counts[0]);
    };
    if (jpegs[0].ok && jpegs[2].ok)
        ratio("time per page, 2000 / 500 pages, tiff2jpg", perPageRatio(jpegs), 1.5);
    if (pdfs[0].ok && pdfs[2].ok)
        ratio("time per page, 2000 / 500 pages, pdf", perPageRatio(pdfs), 1.5);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows while it runs
    QString work = QDir::tempPath() + QStringLiteral("/kiv-convertbench");
    int repeat = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--work"))
            work = args[++i];
        else if (args[i] == QLatin1String("--repeat"))
            repeat = qMax(1, args[++i].toInt());
    }
    QDir().mkpath(work);
    printf("work folder %s (pictures are kept for the next run)\n", qPrintable(work));
    picturesToPdf(work, repeat);
    tiffOperations(work, repeat);
    manyTinyPages(work, repeat);
    return 0;
}
