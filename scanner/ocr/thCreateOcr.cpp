#include "thCreateOcr.h"

#include "common/kivLog.h"

#include <QMutexLocker>

thCreateOcr::thCreateOcr(QObject *parent) : QObject(parent) {}

void thCreateOcr::init(QVector<QString> files)
{
    vecFiles = files;
    bReady = true;
}

void thCreateOcr::getMsgStartCreateOcr() {}

void thCreateOcr::stopCreateOcr()
{
    KIV_LOG_INFO("stop thread query..... ");
    QMutexLocker lock(&mutexStop);
    bStop = true;
}
