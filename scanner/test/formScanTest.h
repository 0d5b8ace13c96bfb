#ifndef FORMSCANTEST_H
#define FORMSCANTEST_H

// The self-test verdict: one large button filling the window, "OK" in blue
// for a sheet that passed, "NG" in red otherwise. The button or the keypad's
// Enter key closes the window, which then deletes itself: a window is made
// for every check and nobody keeps a pointer to it.

#include <QWidget>

namespace Ui {
class formScanTest;
}

class formScanTest : public QWidget
{
    Q_OBJECT
public:
    explicit formScanTest(QWidget *parent = nullptr);
    ~formScanTest() override;

    // 0: the check passed; anything else: it failed.
    void init(int result);

private slots:
    void on_btnTest_clicked();

private:
    void setEnterShortcut();

    Ui::formScanTest *ui;
};

#endif // FORMSCANTEST_H
