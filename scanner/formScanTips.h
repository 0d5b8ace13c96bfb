#ifndef FORMSCANTIPS_H
#define FORMSCANTIPS_H

#include <QWidget>

class Ui_formScanTips;
class framelessWindow;

// The tips window of ID-card and manual duplex scans: a frameless, skinned
// window with one large tip and a confirm button; one per process. It is
// moved by its title bar (or by dragging its top or left edge: its size is
// fixed); a title double click does not maximise it.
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

    Ui_formScanTips *ui;
    framelessWindow *frame;
    int iSkinType = 0;
};

#endif // FORMSCANTIPS_H
