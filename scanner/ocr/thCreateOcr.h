#ifndef THCREATEOCR_H
#define THCREATEOCR_H

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

// The OCR worker: lives on a thread of its own and turns the pictures it was
// given into "ocr_<base>.pdf" and "ocr_<base>.txt" beside each picture,
// reporting one result per run. A stop request ends the run at the next page
// (or word), leaving no outputs of the picture under way; once the request
// has returned, the run writes no file any more, wherever it is.
class thCreateOcr : public QObject
{
    Q_OBJECT
public:
    explicit thCreateOcr(QObject *parent = nullptr);

    // Called on the UI thread while no run is under way: the pictures of the
    // next run, in order.
    void init(QVector<QString> files);

    // Waits ms milliseconds while the thread's events keep being delivered.
    void delayMSec(unsigned int ms);

signals:
    // isOk: every picture was done, strFile names the last PDF and text file
    // (joined by "\n"). Otherwise reason (an ocrGenerator::Result) says why
    // and strFile names the file it concerns: the picture that cannot be
    // read, the output that cannot be written, the missing language data, or
    // nothing when there were no pictures.
    void sendCreateOcrResult(bool isOk, QString strFile, int reason);

public slots:
    void getMsgStartCreateOcr();
    void stopCreateOcr();

private:
    bool stopRequested();
    void runFiles(bool *answered, QString *picture);

    std::atomic<bool> bReady;
    bool bStop;
    QMutex mutexStop;
    QVector<QString> vecFiles;
};

#endif // THCREATEOCR_H
