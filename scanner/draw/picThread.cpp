#include "picThread.h"

#include "common/kivLog.h"

picThread::picThread() : QThread(nullptr) {}

picThread::~picThread()
{
    KIV_LOG_INFO("del picThread");
}

void picThread::run() {}
