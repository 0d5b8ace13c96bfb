#include "formPortChoose.h"

#include <QCoreApplication>
#include <QPointer>

formPortChoose *formPortChoose::getInstance()
{
    static QPointer<formPortChoose> instancePort;
    if (!instancePort) {
        instancePort = new formPortChoose(nullptr);
        // No parent: the window ends with the application's event loop.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instancePort.data(),
                         [] { delete instancePort.data(); });
    }
    return instancePort.data();
}

formPortChoose::formPortChoose(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint) {}

void formPortChoose::slotSetUiShow(QString str)
{
    strUiShow = str;
}
