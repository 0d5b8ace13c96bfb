#ifndef FORMSCANCONTIUE_H
#define FORMSCANCONTIUE_H

#include <QString>
#include <QWidget>

class QCloseEvent;
class Ui_formScanContiue;

// Asks, after each batch of a continuous platen scan, whether to scan more
// originals or to finish the task. One per process, created hidden on first
// use and hidden again after every answer; the answer leaves as the text
// "scanContinue" or "scanEnd" through sendUiChooseResult, sent once the
// window is hidden.
class formScanContiue : public QWidget
{
    Q_OBJECT
public:
    static formScanContiue *getInstance();
    explicit formScanContiue(QWidget *parent);
    ~formScanContiue() override;

    void loadStyle(const QString &path);
    void initLanguageShow();

signals:
    void sendUiChooseResult(QString str);

protected:
    // Closed by the window manager: the task would stay paused for ever
    // without an answer, so this counts as finishing the scan.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_btnScanYes_clicked();
    void on_btnScanNo_clicked();

private:
    void answer(const QString &choice);

    Ui_formScanContiue *ui;
};

#endif // FORMSCANCONTIUE_H
