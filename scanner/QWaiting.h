#ifndef QWAITING_H
#define QWAITING_H

// A window-modal waiting window: an animation above one line of red text.

#include <QString>
#include <QWidget>

class QMovie;

namespace Ui {
class QWaiting;
}

class QWaiting : public QWidget
{
    Q_OBJECT
public:
    explicit QWaiting(QWidget *parent = nullptr);
    ~QWaiting() override;

    // Shows `text` in red at `fontSize` points (14 when 0 or less);
    // `stopAnimation` holds the picture on its current frame.
    void setLabelShow(QString text, int fontSize, bool stopAnimation);

private:
    void setRedText();

    Ui::QWaiting *ui;
    QMovie *movie;
};

#endif // QWAITING_H
