#ifndef TICKWATCH_H
#define TICKWATCH_H

#include <QElapsedTimer>
#include <QTimer>

// The longest interval between ticks of a short timer on the calling thread
// while it runs: how long that thread's event loop was kept from running.
class TickWatch
{
public:
    static constexpr int kTickMs = 10;

    TickWatch();
    void start();
    // The longest interval since start(), in ms.
    qint64 stop();

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 longest = 0;
};

#endif // TICKWATCH_H
