#ifndef TCPHEART_H
#define TCPHEART_H

#include <QObject>

class QTimer;

// The heartbeat's clock: asks for a report on every tick and counts the
// ticks that went by without an answer. Lives on the heartbeat thread.
class tcpHeart : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 5000;
    // Reports that may stay unanswered; the tick after them declares the link lost.
    static constexpr int kMaxUnanswered = 3;

    explicit tcpHeart(QObject *parent = nullptr);
    ~tcpHeart() override;

    void startHeartTimer();
    void stopHeartTimer();
    // Tests shorten the tick; the program keeps kTickMs.
    void setTickMs(int ms);

signals:
    void sigHeartReq();
    void sigHeartBad();

public slots:
    void slotTimeOut();
    void slotHeartBack();
    void slotHeartExit();

private:
    QTimer *timer;
    int unanswered = 0;
    int tickMs = kTickMs;
};

#endif // TCPHEART_H
