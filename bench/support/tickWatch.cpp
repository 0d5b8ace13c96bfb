/*
 * Each tick restarts the clock and keeps the largest gap; stop() adds the gap since the last tick.
 */
#include "tickWatch.h"

#include <algorithm>

TickWatch::TickWatch()
{
    QObject::connect(&timer, &QTimer::timeout, [this] { longest = std::max(longest, clock.restart()); });
}

void TickWatch::start()
{
    longest = 0;
    clock.start();
    timer.start(kTickMs);
}

qint64 TickWatch::stop()
{
    timer.stop();
    return std::max(longest, clock.elapsed());
}
