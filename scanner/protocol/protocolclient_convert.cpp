// protocolClient: conversions of the received files after a scan (pool
// thread): picture formats the device does not make, the Hb7 family's
// TIFF pages and PDF assembly, and PDF pages rendered to JPEG by Ghostscript.
//
// A conversion that fails keeps what was received, hands back only files
// that exist and tells the user; a source is deleted only once its output
// exists.
#include "protocolclient.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "common/uiLanguage.h"
#include "common/wekcommon.h"
#include "externalProgram.h"
#include "picConvert/pictureReader.h"
#include "picConvert/tiffCovert.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <memory>

#include "kivmfpclinet.h"

namespace {
// Bounds in milliseconds for starting and for finishing pdfinfo and gs.
constexpr int kStartMs = 30000;
constexpr int kFinishMs = 30000;
// A record asking for 1200 dpi makes the Hb7 conversions enlarge by kEnlarge1200.
constexpr int kDpi1200 = 1200;
constexpr int kEnlarge1200 = 2;
// More pages than a scan can hold: a count above it is not believed.
constexpr int kMaxPdfPages = 10000;
// The label pdfinfo prints in front of the page count.
const QString kPagesLabel = QStringLiteral("Pages:");

// QFileInfo::baseName stops at the first dot. For example, "/s/a.b.jpg" gives "/s/a", which is how
// two files can end up with one base name.
QString folderAndBase(const QString &path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QLatin1Char('/') + info.baseName();
}

// False for an empty list as well as for any entry that is not a regular file.
bool allExist(const QVector<QString> &files)
{
    for (const QString &file : files)
        if (!QFileInfo(file).isFile())
            return false;
    return !files.isEmpty();
}

bool isOneTiff(const QVector<QString> &files)
{
    // Exactly one file whose suffix is "tif". The comparison is case-sensitive, so "TIF" or "tiff"
    // do not count.
    return files.size() == 1 && QFileInfo(files.first()).suffix() == QLatin1String("tif");
}

bool startsWithPicture(const QVector<QString> &files)
{
    // Only the first file's suffix decides, compared case-sensitively.
    if (files.isEmpty())
        return false;
    const QString suffix = QFileInfo(files.first()).suffix();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("tif")
           || suffix == QLatin1String("tiff");
}

QString joined(const QVector<QString> &files)
{
    return QStringList(files.toList()).join(QStringLiteral(", "));
}
} // namespace

std::function<bool()> protocolClient::tasksStopping() const
{
    // The lambda captures this, so it must not outlive the controller.
    return [this] { return bStopTasks.load(); };
}

std::unique_ptr<tiffCovert> protocolClient::newConverter() const
{
    // Each converter gets the shut-down check, so a conversion can see bStopTasks while it runs.
    auto converter = std::make_unique<tiffCovert>(nullptr);
    converter->setStopRequest(tasksStopping());
    return converter;
}

bool protocolClient::isHb7Device()
{
    // A device without a name yet is in no model list.
    const QString name = wekCommon::getDeviceName();
    return !name.isEmpty() && wekCommon::getHb7().contains(name);
}

QVector<QString> protocolClient::convertReceivedFiles(const KivScannerParam &record)
{
    // What the conversions do beside their pictures can fail too: the user
    // is told, and gets what was received.
    QVector<QString> files;
    // The lambda always returns true, so a false result comes from guarded itself. files is then
    // still empty because the assignment never ran, and only received files that still exist are
    // handed back.
    if (kivguard::guarded("conversion of the scan", [&] {
            files = convertFiles(record);
            return true;
        }))
        return files;
    reportConversionFailure(pScanStartParam->FileFormat + QStringLiteral(" -> ") + record.FileFormat,
                            joined(vecScanFiles));
    for (const QString &file : qAsConst(vecScanFiles))
        if (QFileInfo(file).isFile())
            files.append(file);
    return files;
}

// Chooses by the format the device was asked for and the one the record wants. When the device
// format is not jpeg, only the first received file is carried on. Hb7 processing and the generic
// PDF join follow, and only existing files are returned.
QVector<QString> protocolClient::convertFiles(const KivScannerParam &record)
{
    const QString format = pScanStartParam->FileFormat;
    const QString asked = record.FileFormat;
    QVector<QString> files;
    QString pdfPath;
    if (format == QLatin1String("jpeg")) {
        // Set by the exchange when a monochrome JPEG was scanned as PDF; it is cleared here so it
        // applies to one scan only.
        if (bPdfToJpg) {
            bPdfToJpg = false;
            if (!vecScanFiles.isEmpty())
                files = convertPdfToJpg(vecScanFiles.first(), QString::number(pScanStartParam->Resolution));
        } else if (asked == QLatin1String("jpeg") || asked == QLatin1String("jpg") || asked == QLatin1String("pdf")) {
            files = vecScanFiles;
        } else if (asked == QLatin1String("bmp") || asked == QLatin1String("png")) {
            files = convertPictures(asked);
        } else {
            KIV_LOG_INFO("unkown file format");
        }
    } else if (!vecScanFiles.isEmpty()) {
        files.append(vecScanFiles.first());
    }

    // Hb7 processing may fill pdfPath, and a filled pdfPath skips the generic join below.
    if (isHb7Device())
        convertHb7Files(record, files, pdfPath);
    if (wekCommon::getShowAllDevices() && asked == QLatin1String("pdf") && pdfPath.isEmpty())
        joinIntoPdf(files, pdfPath, 1);

    // Anything a conversion promised but did not write is dropped here, so callers only get paths
    // that exist.
    QVector<QString> existing;
    for (const QString &file : qAsConst(files)) {
        if (QFileInfo(file).isFile())
            existing.append(file);
        else
            KIV_LOG_ERROR("scan result {} does not exist, not handed back", file);
    }
    return existing;
}

// Each received file is read and saved next to itself with the new suffix, for example
// "/s/p_1.jpg" with "png" becomes "/s/p_1.png". A source is removed only after its target was
// written.
QVector<QString> protocolClient::convertPictures(const QString &format)
{
    QVector<QString> files;
    QVector<QString> kept;
    for (const QString &received : qAsConst(vecScanFiles)) {
        if (bStopTasks) {
            // The program closes: the rest stays as received.
            files.append(received);
            continue;
        }
        const QString target = folderAndBase(received) + QLatin1Char('.') + format;
        // Two pages with one base name would overwrite each other. A page
        // that cannot be had (memory that ran out included) is kept as
        // received.
        const bool written = !files.contains(target) && kivguard::guarded("picture conversion", [&] {
            return picconv::readPicture(received).save(target, qPrintable(format.toUpper()));
        });
        if (!written) {
            KIV_LOG_ERROR("{} not written as {}", received, format);
            files.append(received);
            kept.append(received);
            continue;
        }
        files.append(target);
        // Source and target are equal when the file already had that suffix; removing it would
        // delete the result.
        if (received != target)
            QFile::remove(received);
    }
    if (!kept.isEmpty())
        reportConversionFailure(QStringLiteral("JPEG -> %1").arg(format.toUpper()), joined(kept));
    return files;
}

void protocolClient::convertHb7Files(const KivScannerParam &record, QVector<QString> &files, QString &pdfPath)
{
    const QString asked = record.FileFormat;
    const bool enlarge = record.Resolution == kDpi1200;
    if (asked == QLatin1String("jpeg") || asked == QLatin1String("jpg")) {
        QVector<QString> pages;
        const bool wasTiff = isOneTiff(files);
        // The source files are deleted only when the split reports success and every page exists.
        // Only a lone TIFF input counts as a failure worth reporting; other input is kept without
        // a message.
        const bool split = newConverter()->covertTiffToJpg(files, pages);
        if (split && allExist(pages)) {
            delFiles(files);
            files = pages;
        } else if (wasTiff) {
            reportConversionFailure(QStringLiteral("TIFF -> JPEG"), joined(files));
        }
        // Scaling applies to whatever list resulted, split pages or kept originals.
        if (enlarge && !files.isEmpty() && !newConverter()->jpegScale(files, kEnlarge1200))
            reportConversionFailure(QStringLiteral("1200 dpi"), joined(files));
    } else if (asked == QLatin1String("pdf")) {
        joinIntoPdf(files, pdfPath, enlarge ? kEnlarge1200 : 1);
    } else if (asked == QLatin1String("tiff") && enlarge && !files.isEmpty()) {
        // The scaled TIFF is asked to go to the first file's path.
        QString target = files.first();
        if (!newConverter()->tiffScale(files, target, kEnlarge1200))
            reportConversionFailure(QStringLiteral("1200 dpi"), joined(files));
    }
}

// On success the pictures are deleted and the list becomes the single PDF in pdfPath. On failure
// the list is left as it was and the user is told.
void protocolClient::joinIntoPdf(QVector<QString> &files, QString &pdfPath, int scale)
{
    // A received PDF is no picture: there is nothing to join.
    if (!startsWithPicture(files))
        return;
    const QString pageSize = pScanStartParam->OriginalSize;
    const std::unique_ptr<tiffCovert> converter = newConverter();
    const bool joinedOk = scale > 1 ? converter->picToPdfScale(files, pdfPath, scale, pageSize)
                                    : converter->picToPdf(files, pdfPath, pageSize);
    // Success needs both the converter's result and the PDF actually existing on disk.
    if (!joinedOk || !QFileInfo(pdfPath).isFile()) {
        reportConversionFailure(QStringLiteral("PDF"), joined(files));
        return;
    }
    delFiles(files);
    files = {pdfPath};
}

void protocolClient::reportConversionFailure(const QString &what, const QString &kept)
{
    // The text is chosen by the language uiLanguageOf derives from strShow; %1 is what failed and
    // %2 the kept files.
    const char *text = uiTextOf(uiLanguageOf(strShow), "File conversion failed (%1); kept: %2",
                                "Ошибка преобразования файла (%1); сохранено: %2",
                                "文件转换失败（%1），已保留：%2");
    const QString message = QString::fromUtf8(text).arg(what, kept);
    KIV_LOG_ERROR("{}", message);
    emit sigSendErrMsgShowUi(message, -1);
}

void protocolClient::delFiles(QVector<QString> files)
{
    wekCommon::delFiles(files);
}

int protocolClient::getPdfPages(QString pdfPath)
{
    // Returns 0 on any failure, with no reason given.
    return pdfPageCount(pdfPath, nullptr);
}

// Takes the first output line containing "Pages:" and uses the last space-separated piece that
// parses as a number. For example, "Pages:          3" gives 3. Returns 0 and fills problem, when
// given, if pdfinfo did not start, no such line exists, or the count is 0 or less or above
// kMaxPdfPages.
int protocolClient::pdfPageCount(const QString &pdfPath, QString *problem)
{
    // An absolute path: no argument can be taken for an option.
    const kivExternal::runResult run = kivExternal::run(
        QStringLiteral("pdfinfo"), {QFileInfo(pdfPath).absoluteFilePath()}, kStartMs, kFinishMs);
    // Only pdfinfo's standard output is parsed.
    const QStringList lines = QString::fromLocal8Bit(run.output).split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    for (const QString &line : lines)
        KIV_LOG_INFO("pdfinfo: {}", line);
    if (!run.started) {
        if (problem)
            *problem = QStringLiteral("pdfinfo could not be started");
        return 0;
    }
    for (const QString &line : lines) {
        if (!line.contains(kPagesLabel))
            continue;
        int pages = 0;
        // The empty pieces from runs of spaces fail toInt and are skipped.
        for (const QString &piece : line.split(QLatin1Char(' '), Qt::KeepEmptyParts)) {
            bool isNumber = false;
            const int value = piece.toInt(&isNumber, 10);
            if (isNumber)
                pages = value;
        }
        // A count of 10001 becomes 0, so the caller treats it as having no pages.
        if (pages > kMaxPdfPages) {
            KIV_LOG_ERROR("pdfinfo says {} pages, more than a scan holds: not believed", pages);
            pages = 0;
        }
        if (pages <= 0 && problem)
            *problem = QStringLiteral("pdfinfo gave no page count");
        return pages;
    }
    if (problem)
        *problem = QStringLiteral("pdfinfo gave no page count");
    return 0;
}

// gs renders each page to base_N.jpg. The page count comes from pdfinfo, and the PDF is removed
// only when pages 1 through that count all exist. For "/s/scan.pdf" with 3 pages, the results are
// "/s/scan_1.jpg" to "/s/scan_3.jpg".
QVector<QString> protocolClient::convertPdfToJpg(QString pdfPath, QString resolution)
{
    const QString pdf = QFileInfo(pdfPath).absoluteFilePath();
    const QString base = folderAndBase(pdfPath);
    // Ghostscript reads "%" in the output name as a format: the folder's and
    // file's own are doubled, leaving only the page-number placeholder.
    QString pattern = base;
    // For example, "/a%b/x" becomes "/a%%b/x".
    pattern.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const QStringList arguments{QStringLiteral("-dSAFER"),
                                QStringLiteral("-dBATCH"),
                                QStringLiteral("-dNOPAUSE"),
                                QStringLiteral("-r") + resolution,
                                QStringLiteral("-dTextAlphaBits=4"),
                                QStringLiteral("-dGraphicsAlphaBits=4"),
                                QStringLiteral("-sDEVICE=jpeg"),
                                QStringLiteral("-sOutputFile=") + pattern + QStringLiteral("_%d.jpg"),
                                pdf};
    const kivExternal::runResult gs =
        kivExternal::run(QStringLiteral("gs"), arguments, kStartMs, kFinishMs);
    kivExternal::logLines(QStringLiteral("gs"), gs.output + gs.errors);

    QString problem;
    const int pages = pdfPageCount(pdfPath, &problem);
    QVector<QString> files;
    for (int page = 1; page <= pages; ++page) {
        // The names are built from base, not from pattern, because the files on disk carry a
        // single "%".
        const QString file = base + QLatin1Char('_') + QString::number(page) + QStringLiteral(".jpg");
        if (QFileInfo(file).isFile())
            files.append(file);
    }
    // A page count of 0 keeps the PDF even if gs wrote pages.
    if (pages >= 1 && files.size() == pages) {
        QFile::remove(pdf);
        return files;
    }
    // The reported reason is, in order: gs did not start, then pdfinfo's problem, then the count
    // of pages written.
    if (!gs.started)
        problem = QStringLiteral("gs could not be started");
    else if (problem.isEmpty())
        problem = QStringLiteral("gs wrote %1 of %2 pages").arg(files.size()).arg(pages);
    reportConversionFailure(QStringLiteral("PDF -> JPEG: ") + problem, pdf);
    // Pages that were written are still handed back next to the kept PDF.
    return files;
}

// Ignores every argument, always returns true and leaves the output list untouched.
bool protocolClient::bDoCovert1200DpiPic(const QVector<QString> &, QString, QString, QVector<QString> &)
{
    KIV_LOG_DEBUG("do nothing");
    return true;
}
