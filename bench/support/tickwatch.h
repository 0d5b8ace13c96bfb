#ifndef TICKWATCH_H
#define TICKWATCH_H

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

// The longest interval between ticks of a timer on this thread while it runs:
// how long the thread's event loop went without handling events.
class TickWatch
{
public:
    explicit TickWatch(int tickMs = 10) : tickMs(tickMs)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { longest = std::max(longest, clock.restart()); });
    }
    void start()
    {
        longest = 0;
        clock.start();
        timer.start(tickMs);
    }
    // The longest gap, the time since the last tick included.
    qint64 stop()
    {
        timer.stop();
        return std::max(longest, clock.elapsed());
    }

private:
    int tickMs;
    QTimer timer;
    QElapsedTimer clock;
    qint64 longest = 0;
};

#endif // TICKWATCH_H
