#ifndef SMALLBUBBLESMSG_H
#define SMALLBUBBLESMSG_H

// A toast at the bottom-right corner of the screen: it rises into place a
// pixel at a time, stays, then fades out and closes.

#include <QDialog>
#include <QPoint>

class QTimer;

namespace Ui {
class smallbubblesMsg;
}

class smallbubblesMsg : public QDialog
{
    Q_OBJECT
public:
    explicit smallbubblesMsg(QWidget *parent = nullptr);
    ~smallbubblesMsg() override;

    // Makes the timers and starts the rise; the caller shows the dialog.
    void startLitterMSg();

    QPoint endPosition() const { return pointEnd; }

signals:
    void timeout();

public slots:
    void showMessage();
    void onMove();
    void onStay();
    void onClose();

private:
    Ui::smallbubblesMsg *ui;
    QTimer *timerMove = nullptr;
    QTimer *timerStay = nullptr;
    QTimer *timerFade = nullptr;
    int iCurrentHeight = 0;
    double dFadeValue = 0.0;
    QPoint pointEnd;
};

#endif // SMALLBUBBLESMSG_H
