#include "ocrTestUtil.h"

#include "ocr/thCreateOcr.h"

#include <QMetaObject>
#include <QSignalSpy>

OcrWorkerHarness::OcrWorkerHarness() : worker(new thCreateOcr(nullptr))
{
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    spy = new QSignalSpy(worker, &thCreateOcr::sendCreateOcrResult);
    thread.start(QThread::InheritPriority);
}

OcrWorkerHarness::~OcrWorkerHarness()
{
    delete spy;
    thread.quit();
    thread.wait();
}

void OcrWorkerHarness::init(const QVector<QString> &files)
{
    worker->init(files);
}

void OcrWorkerHarness::requestRun()
{
    QMetaObject::invokeMethod(worker, &thCreateOcr::getMsgStartCreateOcr, Qt::QueuedConnection);
}

void OcrWorkerHarness::start(const QVector<QString> &files)
{
    init(files);
    requestRun();
}

bool OcrWorkerHarness::waitForResult(int timeoutMs)
{
    const int before = spy->count();
    return spy->wait(timeoutMs) || spy->count() > before;
}

int OcrWorkerHarness::resultCount() const
{
    return spy->count();
}

bool OcrWorkerHarness::lastOk() const
{
    return spy->isEmpty() ? false : spy->last().at(0).toBool();
}

QString OcrWorkerHarness::lastFile() const
{
    return spy->isEmpty() ? QString() : spy->last().at(1).toString();
}
