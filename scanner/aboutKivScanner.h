#ifndef ABOUTKIVSCANNER_H
#define ABOUTKIVSCANNER_H

// The about window: product title and one version line (version word, CPU
// architecture, operating system, program version) in the UI language and
// skin of the moment it is made. Frameless, moved by its title bar only.
// A closed about window deletes itself; the about button makes a new one.

#include <QString>
#include <QWidget>

class QMouseEvent;
class framelessWindow;

namespace Ui {
class aboutKivScanner;
}

class aboutKivScanner : public QWidget
{
    Q_OBJECT
public:
    explicit aboutKivScanner(QWidget *parent = nullptr);
    ~aboutKivScanner() override;

    void initLanguageShow();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void on_btnQuit_clicked();
    void onMinimizeClicked();
    void onMaximizeClicked();

private:
    void applySkin(int skin);

    Ui::aboutKivScanner *ui;
    QString strVersionWord;
    framelessWindow *frame;
};

#endif // ABOUTKIVSCANNER_H
