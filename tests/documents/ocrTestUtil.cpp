#include "ocrTestUtil.h"

#include "ocr/thCreateOcr.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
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

bool renderTextPage(const QString &path, const QString &text)
{
    static const char *const kFonts[] = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    };
    int fontId = -1;
    for (const char *file : kFonts) {
        if (QFileInfo::exists(QString::fromLatin1(file)) &&
            (fontId = QFontDatabase::addApplicationFont(QString::fromLatin1(file))) >= 0)
            break;
    }
    if (fontId < 0)
        return false;
    QImage page(1400, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QFontDatabase::applicationFontFamilies(fontId).value(0));
    font.setPixelSize(72);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(page.rect(), Qt::AlignCenter, text);
    painter.end();
    return page.save(path, nullptr, 95);
}
