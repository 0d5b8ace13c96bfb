#ifndef QPROGRESSINDICATOR_H
#define QPROGRESSINDICATOR_H

// A busy spinner: twelve rounded bars around the centre, fading from opaque
// to transparent, turning 30 degrees per animation step.

#include <QColor>
#include <QWidget>

class QPaintEvent;
class QTimerEvent;

class QProgressIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int delay READ animationDelay WRITE setAnimationDelay)
    Q_PROPERTY(bool displayedWhenStopped READ isDisplayedWhenStopped WRITE setDisplayedWhenStopped)
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    // Sizes of one bar for a spinner whose smaller side is `side`.
    struct BarGeometry
    {
        int outer;  // distance of the bar's far end from the centre
        int inner;  // distance of its near end
        int length;
        int width;
        int radius; // corner radius
    };
    static BarGeometry barGeometry(int side);

    explicit QProgressIndicator(QWidget *parent = nullptr);

    int animationDelay() const { return iDelay; }
    bool isAnimated() const { return iTimerId != -1; }
    bool isDisplayedWhenStopped() const { return bDisplayedWhenStopped; }
    const QColor &color() const { return colorBars; }
    int angle() const { return iAngle; }

    QSize sizeHint() const override;
    int heightForWidth(int w) const override;

public slots:
    void startAnimation();
    void stopAnimation();
    void setAnimationDelay(int delay);
    void setDisplayedWhenStopped(bool state);
    void setColor(const QColor &color);

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int iAngle = 0;
    int iTimerId = -1;
    int iDelay = 40;
    bool bDisplayedWhenStopped = false;
    QColor colorBars = Qt::blue;
};

#endif // QPROGRESSINDICATOR_H
