#ifndef THCREATEOCR_H
#define THCREATEOCR_H

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

// Worker that turns the pictures of the last scan into searchable PDF and
// text; it lives on a thread of its own.
//
// This first stage is what the main window creates, wires and stops; the
// recognition run comes later.
class thCreateOcr : public QObject
{
    Q_OBJECT
public:
    explicit thCreateOcr(QObject *parent);

    // Called directly on the UI thread before a run.
    void init(QVector<QString> files);

signals:
    void sendCreateOcrResult(bool isOk, QString strFile);

public slots:
    void getMsgStartCreateOcr();
    void stopCreateOcr();

private:
    bool bReady = true;
    bool bStop = false;
    QMutex mutexStop;
    QVector<QString> vecFiles;
};

#endif // THCREATEOCR_H
