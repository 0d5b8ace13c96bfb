#ifndef DIALOGSEARCHDEVICE_H
#define DIALOGSEARCHDEVICE_H

// The "searching for devices" popup of the start-up search: a frameless
// window with a title bar, a picture and one line of text. It has no buttons
// and steers nothing; the user can only drag it by its title bar. Closing it
// only hides it.

#include <QWidget>

class QCloseEvent;
class QMouseEvent;
class framelessWindow;

namespace Ui {
class dialogSearchDevice;
}

class dialogSearchDevice : public QWidget
{
    Q_OBJECT
public:
    explicit dialogSearchDevice(QWidget *parent = nullptr);
    ~dialogSearchDevice() override;

    // Plain-style switch and the form's texts in the UI language.
    void initLanguageShow();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void applySkin();

    Ui::dialogSearchDevice *ui;
    int uiSkinType;
    framelessWindow *frame;
};

#endif // DIALOGSEARCHDEVICE_H
