#ifndef KIVSIM_SIMDOCUMENT_H
#define KIVSIM_SIMDOCUMENT_H

#include "simservedfile.h"

#include <QHash>
#include <QMutex>
#include <QTemporaryDir>
#include <memory>

namespace kivsim {

// What the device hands out for a scan, after the scan-start request's
// "FileFormat": its pages as they are ("jpeg", "jpg", anything else), one PDF
// of the pages (every word with "pdf": "pdf", "encrypt_pdf", "compact_pdf",
// "ocr_pdf") or one multi-page TIFF ("tiff", "tif").
enum class SimDocumentKind { Pages, Pdf, Tiff };

// Bounds of one document, whatever the pages are.
namespace simdoc {
constexpr int kMaxPages = 1000;
constexpr qint64 kMaxBytes = 2047ll << 20;       // one device frame carries it
constexpr qint64 kMaxPixels = 4000ll * 1000 * 1000; // decoded for a TIFF
constexpr int kDefaultDpi = 300;
} // namespace simdoc

// The documents the device made of its pages, in a temporary folder of its
// own (removed with the device), made once for each kind and resolution and
// served from disk. Thread-safe.
class SimDocuments
{
public:
    static SimDocumentKind kindOf(const QString &fileFormat);
    // The page resolution of a scan-start "Resolution" (a value out of 50 to
    // 2400 dpi gives 300).
    static int dpiOf(int requestedResolution);

    // The document of `pages` (named "scan_1.pdf" or "scan_1.tif"), or an
    // empty name with the reason in `error`. JPEG pages only; a page's own
    // density, when its header gives one, sets its size, otherwise `dpi`.
    SimServedFile make(SimDocumentKind kind, const QVector<SimServedFile> &pages, int dpi, QString *error);
    // The pages changed: documents made so far are not served again.
    void forget();

private:
    QMutex m_mutex;
    std::unique_ptr<QTemporaryDir> m_folder;
    QHash<QString, SimServedFile> m_made;
    int m_counter = 0;
};

// simpdfwriter.cpp, simtiffwriter.cpp: the document of the pages at `path`;
// the error, or an empty text.
QString simWritePdf(const QString &path, const QVector<SimServedFile> &pages, int dpi);
QString simWriteTiff(const QString &path, const QVector<SimServedFile> &pages, int dpi);

} // namespace kivsim

#endif
