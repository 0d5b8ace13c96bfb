#ifndef OCRTESTUTIL_H
#define OCRTESTUTIL_H

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>
#include <QVariant>

class thCreateOcr;
class QSignalSpy;

// The OCR worker on a thread of its own, wired as the main window wires it.
class OcrWorkerHarness
{
public:
    OcrWorkerHarness();
    ~OcrWorkerHarness();

    void start(const QVector<QString> &files);   // init + queued start request
    void requestRun();                           // queued start request only
    void init(const QVector<QString> &files);
    // What the window does when it closes: a direct call from this thread.
    void requestStop();
    // Waits for the next result; false on time-out.
    bool waitForResult(int timeoutMs);
    int resultCount() const;
    bool lastOk() const;
    QString lastFile() const;
    int lastReason() const;

private:
    QThread thread;
    thCreateOcr *worker;
    QSignalSpy *spy;
};

// Every file of a folder, hidden ones included, sorted.
QStringList filesIn(const QString &folder);

// A page of text as a scan's TIFF holds it (8-bit grey), drawn as the JPEG
// scratchJpeg, which is removed again. Null without a CJK font.
QImage greyTextPage(const QString &scratchJpeg, const QStringList &lines, const QSize &size, int pixelSize);

// Writes a TIFF of the pages, in order: a Format_Grayscale8 page as 8-bit
// grey, uncompressed; any other as 8-bit grey whose LZW data is damaged, a
// page that does not decode.
bool writeTiffPages(const QString &path, const QVector<QImage> &pages);

#endif // OCRTESTUTIL_H
