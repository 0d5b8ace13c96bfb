/*
 * Sets up a `limits` folder under the work folder and runs two measured sections in it: crafted
 * 300-Mpixel G4 pages, then a 100-page scan-like TIFF. Each operation becomes a `contender`
 * closure that clears the source's outputs, runs the program through `runMeasuredChild` and
 * records the run in an `Outcome`. `runInterleaved` alternates the closures `repeat` times. `line`
 * then prints each outcome's spread and whether its runs ended done, refused or both.
 */
#include "tiffLimits.h"

#include "childMeasure.h"
#include "convertFixtures.h"
#include "runStats.h"
#include "scanPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <opencv2/core.hpp>
#include <vector>

namespace {
// Runs that end refused count as much as runs that end done: both are
// measured, and the outcome is told.
struct Outcome
{
    QVector<double> seconds;
    QVector<double> peakMiB;
    int done = 0;
    int refused = 0;

    // Runs with no positive time are not recorded and give false. Any other run is recorded: a
    // zero exit counts as done, anything else as refused.
    bool add(const ChildRun &run)
    {
        if (run.seconds <= 0) // never ended
            return false;
        seconds << run.seconds;
        peakMiB << run.peakMiB;
        ++(run.ok ? done : refused);
        return true;
    }
};

void line(const QString &what, const Outcome &o)
{
    // An empty sample list means no run of this contender ended with a time.
    if (o.seconds.isEmpty()) {
        printf("  %-44s FAILED to end\n", qPrintable(what));
        return;
    }
    // The last field reads "done" when no run was refused, "refused" when none was done, else
    // "done and refused". For example, 2 done and 1 refused prints "done and refused".
    printf("  %-44s %s s, peak %s MiB, %s\n", qPrintable(what), qPrintable(spreadText(spreadOf(o.seconds), "%.2f")),
           qPrintable(spreadText(spreadOf(o.peakMiB))),
           o.refused == 0 ? "done" : o.done == 0 ? "refused" : "done and refused");
}

QString convertTool()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kiv-convert");
}

// What a conversion of the source leaves beside it: JPEG pages and a PDF.
void removeResults(const QString &source)
{
    // `baseName` stops at the first dot, so "huge1.tif" matches "huge1_*.jpg" and "huge1.pdf".
    const QFileInfo info(source);
    QDir dir = info.absoluteDir();
    for (const QString &name : dir.entryList({info.baseName() + QStringLiteral("_*.jpg"),
                                              info.baseName() + QStringLiteral(".pdf")},
                                             QDir::Files))
        dir.remove(name);
}

// One contender per operation; the results of every run are removed before
// the next, so that none is taken for another run's and the work folder
// keeps only the sources.
std::function<bool()> contender(const QString &tool, const QStringList &args, const QString &source,
                                Outcome &outcome)
{
    // `tool`, `args` and `source` are copied into the closure, but `outcome` is held by reference.
    // The vector holding it must therefore not be resized while contenders exist.
    return [=, &outcome] {
        removeResults(source);
        // The source is always the last argument, after the operation's own options.
        const bool ended = outcome.add(runMeasuredChild(tool, args + QStringList{source}));
        removeResults(source);
        return ended;
    };
}

void hostilePages(const QString &work, int repeat)
{
    printf("TIFF limits: blank G4 pages of 65535 x 4577 (300 Mpixel), one strip of a few hundred bytes\n");
    const QString one = work + QStringLiteral("/huge1.tif");
    const QString twenty = work + QStringLiteral("/huge20.tif");
    const QString many = work + QStringLiteral("/huge10000.tif");
    // All three files use the same page; any empty return skips the whole section before anything
    // is measured.
    if (fixtures::writeSharedStripG4Tiff(one, fixtures::kHugeBilevelPage, 1).isEmpty()
        || fixtures::writeSharedStripG4Tiff(twenty, fixtures::kHugeBilevelPage, 20).isEmpty()
        || fixtures::writeSharedStripG4Tiff(many, fixtures::kHugeBilevelPage, 10000).isEmpty()) {
        printf("  could not write the pages\n");
        return;
    }
    printf("  files of %lld, %lld and %lld bytes\n", QFileInfo(one).size(), QFileInfo(twenty).size(),
           QFileInfo(many).size());
    struct Case
    {
        const char *what;
        QStringList args;
        QString source;
    };
    const Case cases[] = {
        {"1 page: page", {"page", "--index", "0"}, one},
        {"1 page: pdf", {"pdf", "--size", "a4"}, one},
        {"1 page: tiff2jpg (wider than JPEG allows)", {"tiff2jpg"}, one},
        {"20 pages sharing the strip: pdf", {"pdf", "--size", "a4"}, twenty},
        {"10000 pages sharing the strip: pdf", {"pdf", "--size", "a4"}, many},
    };
    // `outcomes[i]` belongs to `cases[i]`; it is sized before the closures take references into
    // it.
    std::vector<Outcome> outcomes(std::size(cases));
    std::vector<std::function<bool()>> contenders;
    for (size_t i = 0; i < std::size(cases); ++i)
        contenders.push_back(contender(convertTool(), cases[i].args, cases[i].source, outcomes[i]));
    // Refused runs are recorded as measured ones, so the result of the interleaving is not checked
    // here.
    runInterleaved(repeat, contenders);
    for (size_t i = 0; i < std::size(cases); ++i)
        line(QString::fromLatin1(cases[i].what), outcomes[i]);
}

void realLookingScan(const QString &work, int repeat, const QString &reference)
{
    printf("TIFF limits: 100 real-looking colour A4 300-dpi pages still convert as before\n");
    const QString scan = work + QStringLiteral("/scan100.tif");
    if (!writeTiffPages(scan, 100, scanLikePage(1))) {
        printf("  could not write %s\n", qPrintable(scan));
        return;
    }
    struct Contender
    {
        QString what;
        QString tool;
        QStringList args;
    };
    std::vector<Contender> all = {{"kiv-convert pdf", convertTool(), {"pdf", "--size", "a4"}},
                                  {"kiv-convert tiff2jpg", convertTool(), {"tiff2jpg"}}};
    // The reference program gets the same operations on the same scan, so its runs alternate with
    // this kiv-convert's.
    if (!reference.isEmpty()) {
        all.push_back({"reference pdf", reference, {"pdf", "--size", "a4"}});
        all.push_back({"reference tiff2jpg", reference, {"tiff2jpg"}});
    }
    std::vector<Outcome> outcomes(all.size());
    std::vector<std::function<bool()>> contenders;
    for (size_t i = 0; i < all.size(); ++i)
        contenders.push_back(contender(all[i].tool, all[i].args, scan, outcomes[i]));
    runInterleaved(repeat, contenders);
    for (size_t i = 0; i < all.size(); ++i)
        line(all[i].what, outcomes[i]);
}
} // namespace

void tiffLimits(const QString &work, int repeat, const QString &reference)
{
    const QString dir = work + QStringLiteral("/limits");
    QDir().mkpath(dir);
    // The crafted pages run first, then the scan; both keep their files in `dir`.
    hostilePages(dir, repeat);
    realLookingScan(dir, repeat, reference);
}
