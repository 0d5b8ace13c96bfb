#ifndef FORMSCANTIPS_H
#define FORMSCANTIPS_H

#include <QPoint>
#include <QRect>
#include <QWidget>

class Ui_formScanTips;

// The tips window of ID-card and manual duplex scans: a frameless, skinned
// window with one large tip and a confirm button; one per process. It is
// moved by its title bar (or by dragging its top or left edge); its size is
// fixed.
class formScanTips : public QWidget
{
    Q_OBJECT
public:
    // The one window, created hidden on first use.
    static formScanTips *getInstance();
    ~formScanTips() override;

    void setShowTips(QString text);

signals:
    // true when the user confirmed with the button.
    void sigSendScanTips(bool bScan);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_btnExit_clicked();

private:
    explicit formScanTips(QWidget *parent);
    void initLanguageShow();
    void applySkin();
    int CalCursorCol(QPoint pt);
    int CalCursorPos(QPoint pt, int colPos);
    void setCursorShape(int calPos);

    Ui_formScanTips *ui;
    bool bMoving = false;
    QPoint posLast;
    int iSkinType = 0;
    int iCursorZone = 0;
    bool bResizing = false;
    QRect rectPress;
    QPoint posPress;
    int iTitleX = 0;
    int iTitleY = 0;
    int iTitleW = 0;
    int iTitleH = 0;
};

#endif // FORMSCANTIPS_H
