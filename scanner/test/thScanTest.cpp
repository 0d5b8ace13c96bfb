/*
 * Guards the ready and stop flags with one mutex. init stores the files and sets ready,
 * stopCreateOcr sets stop, and getMsgStartCreateOcr polls every 300 ms until either flag is set,
 * then clears ready. Since the constructor already sets ready, the first wait returns at once, and
 * a second one waits for another init or a stop.
 */
#include "test/thScanTest.h"

#include "common/kivLog.h"

#include <QDebug>
#include <QEventLoop>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

thScanTest::thScanTest(QObject *parent) : QObject(parent)
{
    QMutexLocker locker(&mutex);
    bReady = true;
    bStop = false;
}

void thScanTest::init(QVector<QString> files)
{
    QMutexLocker locker(&mutex);
    vecFiles = std::move(files);
    bReady = true;
}

void thScanTest::getMsgStartCreateOcr()
{
    qDebug() << "start create ocr.....";
    // A stop request ends the wait too, so a worker that never gets its files
    // can still be shut down.
    while (!isReady() && !isStopped())
        delayMSec(300);
    KIV_LOG_INFO("start do scan test..... ");
    KIV_LOG_INFO("end create ocr..... ");
    QMutexLocker locker(&mutex);
    bReady = false;
}

void thScanTest::stopCreateOcr()
{
    KIV_LOG_INFO("stop thread query..... ");
    QMutexLocker locker(&mutex);
    bStop = true;
}

void thScanTest::delayMSec(unsigned int ms)
{
    QEventLoop loop;
    // QTimer takes an int, so the delay is clamped to INT_MAX. The local loop keeps handling
    // events while it waits.
    QTimer::singleShot(static_cast<int>(std::min<unsigned int>(ms, INT_MAX)), &loop, &QEventLoop::quit);
    loop.exec();
}

bool thScanTest::isReady()
{
    QMutexLocker locker(&mutex);
    return bReady;
}

bool thScanTest::isStopped()
{
    QMutexLocker locker(&mutex);
    return bStop;
}
