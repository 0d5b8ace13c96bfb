/*
 * Keeps the heartbeat clock: each tick asks for a report and counts it as unanswered.
 * slotHeartBack clears the count. A tick that finds the count past the limit stops the timer and
 * reports the link bad.
 */
#include "tcpHeart.h"

#include "common/kivLog.h"

#include <QTimer>

tcpHeart::tcpHeart(QObject *parent) : QObject(parent), timer(new QTimer(this))
{
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &tcpHeart::slotTimeOut);
}

tcpHeart::~tcpHeart()
{
    KIV_LOG_DEBUG("del tcpHeart");
}

void tcpHeart::startHeartTimer()
{
    timer->start(tickMs);
}

void tcpHeart::stopHeartTimer()
{
    if (!timer)
        return;
    KIV_LOG_INFO("stop tcp heart timer");
    timer->stop();
}

void tcpHeart::setTickMs(int ms)
{
    tickMs = ms > 0 ? ms : kTickMs;
}

void tcpHeart::slotTimeOut()
{
    // With kMaxUnanswered 3, ticks one to four send reports and raise the count to 4. The fifth
    // tick sees 4 > 3, resets the count and gives up.
    if (unanswered > kMaxUnanswered) {
        KIV_LOG_DEBUG("retry {}", unanswered);
        unanswered = 0;
        timer->stop();
        emit sigHeartBad();
        return;
    }
    ++unanswered;
    emit sigHeartReq();
}

void tcpHeart::slotHeartBack()
{
    KIV_LOG_DEBUG("recv heart data");
    unanswered = 0;
}

void tcpHeart::slotHeartExit()
{
    timer->stop();
}
