#ifndef FORMSCANCONTIUE_H
#define FORMSCANCONTIUE_H

#include <QString>
#include <QWidget>

// The continue-scanning prompt, one per process: after each batch of a
// continuous platen scan it asks whether to scan more originals or finish,
// and answers with sendUiChooseResult ("scanContinue" or "scanEnd").
//
// This first stage is what the main window wires: the singleton, the answer
// signal and the two answers. The prompt's own form comes later.
class formScanContiue : public QWidget
{
    Q_OBJECT
public:
    static formScanContiue *getInstance();

    explicit formScanContiue(QWidget *parent);

    void loadStyle(const QString &path);
    void initLanguageShow();

signals:
    void sendUiChooseResult(QString str);

private slots:
    void on_btnScanYes_clicked();
    void on_btnScanNo_clicked();
};

#endif // FORMSCANCONTIUE_H
