#ifndef FORMDEVICE_H
#define FORMDEVICE_H

// A small form asking whether to add a device by hand. Nothing opens it: the
// start-up search asks the same question with a message box of its own. Its
// buttons do nothing.

#include <QWidget>

namespace Ui {
class formDevice;
}

class formDevice : public QWidget
{
    Q_OBJECT
public:
    explicit formDevice(QWidget *parent = nullptr);
    ~formDevice() override;

    // The form's texts in the UI language.
    void initLanguageShow();

private slots:
    void on_btnYes_clicked();
    void on_btnNo_clicked();

private:
    Ui::formDevice *ui;
};

#endif // FORMDEVICE_H
