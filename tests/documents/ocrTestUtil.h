#ifndef OCRTESTUTIL_H
#define OCRTESTUTIL_H

#include <QList>
#include <QString>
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
    // Waits for the next result; false on time-out.
    bool waitForResult(int timeoutMs);
    int resultCount() const;
    bool lastOk() const;
    QString lastFile() const;

private:
    QThread thread;
    thCreateOcr *worker;
    QSignalSpy *spy;
};

#endif // OCRTESTUTIL_H
