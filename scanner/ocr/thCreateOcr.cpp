#include "thCreateOcr.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "ocrGenerator.h"
#include "testSeam.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>

namespace {

const char *failureLine(int rc)
{
    switch (rc) {
    case ocrGenerator::OcrNoEngine:
        return "ocr生成 缺少配置文件";
    case ocrGenerator::OcrPdfFailed:
        return "ocr生成pdf失败";
    case ocrGenerator::OcrTextFailed:
        return "ocr生成txt失败";
    case ocrGenerator::OcrStopped:
        return "ocr stopped on request";
    case ocrGenerator::OcrNoMemory:
        return "ocr: not enough memory";
    case ocrGenerator::OcrPictureTooLarge:
        return "ocr: the picture is too large to read";
    default:
        return "ocr生成文件失败";
    }
}

// The file a failed run names: the one that could not be read or written.
QString failedFile(int rc, const QString &picture, const QString &pdfPath, const QString &textPath)
{
    switch (rc) {
    case ocrGenerator::OcrNoEngine:
        return QCoreApplication::applicationDirPath() + QStringLiteral("/chi_sim.traineddata");
    case ocrGenerator::OcrPictureUnreadable:
    case ocrGenerator::OcrNoMemory:
    case ocrGenerator::OcrPictureTooLarge:
        return picture;
    case ocrGenerator::OcrTextFailed:
        return textPath;
    default:
        return pdfPath;
    }
}

} // namespace

thCreateOcr::thCreateOcr(QObject *parent) : QObject(parent), bReady(true), bStop(false)
{
    QMutexLocker lock(&mutexStop);
    bStop = false;
}

void thCreateOcr::init(QVector<QString> files)
{
    vecFiles = files;
    bReady = true;
}

void thCreateOcr::stopCreateOcr()
{
    KIV_LOG_INFO("stop thread query..... ");
    QMutexLocker lock(&mutexStop);
    bStop = true;
}

bool thCreateOcr::stopRequested()
{
    QMutexLocker lock(&mutexStop);
    return bStop;
}

void thCreateOcr::delayMSec(unsigned int ms)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

void thCreateOcr::getMsgStartCreateOcr()
{
    qDebug() << "start create ocr.....";
    while (!bReady && !stopRequested())
        delayMSec(300);
    KIV_LOG_INFO("start create ocr..... ");

    // The window waits for one answer per request, whatever happens on the
    // way: memory that runs out anywhere in the run (the recogniser catches
    // its own, this catches the rest) is that answer, not the program's end.
    bool answered = false;
    bool noMemory = false;
    QString picture;
    const bool ran = kivguard::guarded("ocr run", [&] {
        runFiles(&answered, &picture);
        return true;
    }, &noMemory);
    if (!ran && !answered) {
        const int reason = noMemory ? ocrGenerator::OcrNoMemory : ocrGenerator::OcrPictureUnreadable;
        kivguard::guarded("ocr run", [&] {
            KIV_LOG_ERROR("{}", failureLine(reason));
            emit sendCreateOcrResult(false, picture, reason);
            return true;
        });
    }
    bReady = false;
    KIV_LOG_INFO("end create ocr..... ");
}

// The run's pictures one after the other; `answered` is set once the result
// is sent, `picture` names the picture under way.
void thCreateOcr::runFiles(bool *answered, QString *picture)
{
    if (vecFiles.isEmpty()) {
        KIV_LOG_ERROR("ocr: no pictures to process");
        *answered = true;
        emit sendCreateOcrResult(false, QString(), ocrGenerator::OcrNoPictures);
        return;
    }

    ocrGenerator generator;
    generator.setStopRequest([this] { return stopRequested(); });
    // A file step runs under the stop's lock: once stopCreateOcr has
    // returned, the run creates, names or removes no file any more.
    generator.setOutputGate([this](const std::function<void()> &step) {
        QMutexLocker lock(&mutexStop);
        if (bStop)
            return false;
        step();
        return true;
    });
    for (int i = 0; i < vecFiles.size(); ++i) {
        *picture = vecFiles.at(i);
        testSeam::injectAllocationFailure("ocrworker");
        const QFileInfo info(vecFiles.at(i));
        const QString base = QStringLiteral("%1/ocr_%2").arg(info.absolutePath(), info.baseName());
        const QByteArray input = vecFiles.at(i).toUtf8();
        const QByteArray output = base.toUtf8();
        KIV_LOG_INFO("input file is {}", vecFiles.at(i));
        KIV_LOG_INFO("output file is {}", base);

        const int rc = generator.startOCR(input.constData(), output.constData());
        const QString pdfPath = QStringLiteral("%1.pdf").arg(base);
        const QString textPath = QStringLiteral("%1.txt").arg(base);
        if (rc != ocrGenerator::OcrDone) {
            KIV_LOG_ERROR("{}", failureLine(rc));
            *answered = true;
            emit sendCreateOcrResult(false, failedFile(rc, vecFiles.at(i), pdfPath, textPath), rc);
            return;
        }
        if (i == vecFiles.size() - 1) {
            *answered = true;
            emit sendCreateOcrResult(true, pdfPath + QStringLiteral("\n") + textPath, ocrGenerator::OcrDone);
        }
    }
}
