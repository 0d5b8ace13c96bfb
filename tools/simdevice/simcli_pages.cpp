// kiv-simdevice --files DIR | the sample pages, and --deliver: what a scan
// hands out.
#include "simcli.h"
#include "simjpegpage.h"
#include "simsamplepages.h"

#include <QFileInfo>

namespace kivsim {

namespace {
// The option names are shared by addPageOptions and readPageOptions, so both use the same
// spelling.
const char *const kFilesOption = "files";
const char *const kDeliverOption = "deliver";
} // namespace

void SimCli::addPageOptions(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(
        QString::fromLatin1(kFilesOption),
        QStringLiteral("Scan the files of this folder (regular files, in name order, at most 1000); without it the "
                       "device scans three sample pages it draws."),
        QStringLiteral("dir")));
    parser.addOption(QCommandLineOption(
        QString::fromLatin1(kDeliverOption),
        QStringLiteral("asked: one PDF or one multi-page TIFF of the JPEG pages when the scan asks for pdf or tiff, "
                       "the pages as they are otherwise; served: the pages as they are, whatever is asked."),
        QStringLiteral("mode"), QStringLiteral("asked")));
}

// Delivery is read first because the check at the end of the folder case depends on it. A bad word
// sets error, but the pages are still read.
void SimCli::readPageOptions(const QCommandLineParser &parser, SimCliOptions *options)
{
    const QString deliver = parser.value(QString::fromLatin1(kDeliverOption));
    if (deliver == QLatin1String("asked"))
        options->script.delivery = SimDelivery::AsAsked;
    else if (deliver == QLatin1String("served"))
        options->script.delivery = SimDelivery::AsServed;
    else
        options->error = QStringLiteral("unknown delivery ") + deliver;

    // Without --files the drawn sample pages are used, and no JPEG check is made.
    if (!parser.isSet(QString::fromLatin1(kFilesOption))) {
        options->script.files = SimSamplePages::make();
        options->notes << QStringLiteral("scanning %1 sample pages").arg(options->script.files.size());
        return;
    }
    const QString folder = parser.value(QString::fromLatin1(kFilesOption));
    if (!QFileInfo(folder).isDir()) {
        options->error = QStringLiteral("--files: %1 is no folder").arg(folder);
        return;
    }
    // fromFolder chooses the pages; the note reports how many it returned.
    options->script.files = SimServedFile::fromFolder(folder);
    options->notes << QStringLiteral("scanning %1 pages of %2").arg(options->script.files.size()).arg(folder);
    // Only AsAsked builds a PDF or TIFF out of the JPEG pages, so the pages are inspected only in
    // that mode.
    if (options->script.delivery != SimDelivery::AsAsked)
        return;
    // Stops at the first page that simjpeg::inspect cannot read and adds one note with its error.
    // This is a note, not an error, so the device still starts.
    for (const SimServedFile &page : qAsConst(options->script.files)) {
        const simjpeg::Info info = simjpeg::inspect(page);
        if (!info.error.isEmpty()) {
            options->notes << QStringLiteral("no PDF or TIFF can be made of these pages: ") + info.error;
            break;
        }
    }
}

} // namespace kivsim
