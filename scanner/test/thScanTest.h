#ifndef THSCANTEST_H
#define THSCANTEST_H

// A worker object shaped for running the self-test on a thread of its own.
// The program runs the check on the UI thread instead and never creates one;
// the worker only waits for its files and reports the start and end in the log.

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

class thScanTest : public QObject
{
    Q_OBJECT
public:
    explicit thScanTest(QObject *parent = nullptr);

    // Keeps the files to check and marks the worker ready.
    void init(QVector<QString> files);
    // Runs a local event loop for `ms` milliseconds.
    void delayMSec(unsigned int ms);

signals:
    void sendCreateOcrResult(bool isOk, QString strFile);

public slots:
    // Waits until the worker is ready (or asked to stop), then clears the ready mark.
    void getMsgStartCreateOcr();
    void stopCreateOcr();

private:
    bool isReady();
    bool isStopped();

    bool bReady;
    bool bStop;
    QMutex mutex;
    QString strUnused;
    QVector<QString> vecFiles;
};

#endif // THSCANTEST_H
