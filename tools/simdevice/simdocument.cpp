/*
 * Maps a scan-start request's format and resolution to a document kind and a dpi, and builds the
 * PDF or multi-page TIFF of the pages. make() caches each document under its kind and dpi and
 * writes new files into a temporary folder created on first need; forget() empties the cache,
 * leaving files on disk. The mutex is held through the whole of make(), including the write, so
 * concurrent calls run one after another.
 */
#include "simdocument.h"

#include <QDir>

namespace kivsim {

SimDocumentKind SimDocuments::kindOf(const QString &fileFormat)
{
    const QString format = fileFormat.toLower();
    if (format == QLatin1String("tiff") || format == QLatin1String("tif"))
        return SimDocumentKind::Tiff;
    // Any format containing "pdf" counts as PDF; everything else not TIFF is served as pages.
    if (format.contains(QLatin1String("pdf")))
        return SimDocumentKind::Pdf;
    return SimDocumentKind::Pages;
}

int SimDocuments::dpiOf(int requestedResolution)
{
    // Example: 600 stays 600, while 30 or 4800 become 300.
    return requestedResolution >= 50 && requestedResolution <= 2400 ? requestedResolution : simdoc::kDefaultDpi;
}

SimServedFile SimDocuments::make(SimDocumentKind kind, const QVector<SimServedFile> &pages, int dpi, QString *error)
{
    error->clear();
    if (kind == SimDocumentKind::Pages) {
        *error = QStringLiteral("pages are served as they are");
        return SimServedFile();
    }
    const bool pdf = kind == SimDocumentKind::Pdf;
    // The key, e.g. "pdf-300", does not include the pages, so until forget() a hit returns the
    // earlier document whatever `pages` holds now.
    const QString key = QStringLiteral("%1-%2").arg(pdf ? "pdf" : "tif").arg(dpi);
    QMutexLocker lock(&m_mutex);
    const auto made = m_made.constFind(key);
    if (made != m_made.constEnd())
        return *made;
    // Checked only when a new document must be made.
    if (pages.size() > simdoc::kMaxPages) {
        *error = QStringLiteral("more than %1 pages").arg(simdoc::kMaxPages);
        return SimServedFile();
    }
    if (!m_folder) {
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kiv-simdevice-XXXXXX"));
        if (!m_folder->isValid()) {
            *error = QStringLiteral("no temporary folder: ") + m_folder->errorString();
            m_folder.reset();
            return SimServedFile();
        }
    }
    // The counter gives every file its own name (document-1.pdf, document-2.tif), so a document
    // made after forget() never overwrites one already served.
    const QString path = m_folder->filePath(QStringLiteral("document-%1.%2").arg(++m_counter).arg(pdf ? "pdf" : "tif"));
    *error = pdf ? simWritePdf(path, pages, dpi) : simWriteTiff(path, pages, dpi);
    if (!error->isEmpty()) {
        // A partly written file is removed; the writer's error is returned.
        QFile::remove(path);
        return SimServedFile();
    }
    const SimServedFile document = SimServedFile::fromPath(path, pdf ? QStringLiteral("scan_1.pdf")
                                                                     : QStringLiteral("scan_1.tif"));
    m_made.insert(key, document);
    return document;
}

void SimDocuments::forget()
{
    QMutexLocker lock(&m_mutex);
    m_made.clear();
}

} // namespace kivsim
