#ifndef FORMPORTCHOOSE_H
#define FORMPORTCHOOSE_H

#include <QString>
#include <QWidget>

// The connection-choice window, one per process.
//
// This first stage is what the main window wires: the singleton, the
// confirmed-choice signal and the slot that receives the configured
// connection-choice word. The window's choices come later.
class formPortChoose : public QWidget
{
    Q_OBJECT
public:
    static formPortChoose *getInstance();

signals:
    bool sigSendPortUiResult(QString strUseType, QString strType, QString strOriInfo, QString strShowInfo);

public slots:
    void slotSetUiShow(QString str);

private:
    explicit formPortChoose(QWidget *parent);

    QString strUiShow;
};

#endif // FORMPORTCHOOSE_H
