#ifndef FORMESCLSET_H
#define FORMESCLSET_H

#include <QWidget>

class Ui_formEsclSet;

// Settings form for scanning over eSCL: colour mode, document source,
// document size and resolution. Nothing in the program opens it yet.
class formEsclSet : public QWidget
{
    Q_OBJECT
public:
    explicit formEsclSet(QWidget *parent = nullptr);
    ~formEsclSet() override;

private slots:
    void on_btnEsclSet_clicked();

private:
    Ui_formEsclSet *ui;
};

#endif // FORMESCLSET_H
