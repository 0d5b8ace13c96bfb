#ifndef PORTCHOOSETESTACCESS_H
#define PORTCHOOSETESTACCESS_H

// What the tests read and drive inside formPortChoose.
#include "formPortChoose.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

class formPortChooseTestAccess
{
public:
    static QVector<QString> &found(formPortChoose &w) { return w.vecFindDevices; }
    static QVector<QString> &usb(formPortChoose &w) { return w.vecUsbDevices; }
    static QVector<QString> &manual(formPortChoose &w) { return w.vecManualDevices; }
    static bool busy(const formPortChoose &w) { return w.isBusy; }
    static QString connectType(const formPortChoose &w) { return w.strConnectType; }
    static const stFormPortUiLanguageShow &texts(const formPortChoose &w) { return w.portUiLanShow; }
    static QMap<QString, QString> &usbModels(formPortChoose &w) { return w.mapSuportUsbs; }
    // Starts the ping task alone, as a test and a quit in the middle of it
    // would leave it.
    static void startPing(formPortChoose &w, const QString &address) { w.startPing(address); }
    static bool pingRunning(const formPortChoose &w) { return w.futurePing.isRunning(); }
    static void endSearch(formPortChoose &w) { w.TimerTimeOut(); }
};

// The form's widgets by object name.
template <typename T>
T *widget(formPortChoose &w, const char *name)
{
    return w.findChild<T *>(QString::fromLatin1(name));
}

// Runs a slot of the window by name, as its button or box would.
inline void invoke(formPortChoose &w, const char *slot)
{
    QMetaObject::invokeMethod(&w, slot, Qt::DirectConnection);
}

#endif // PORTCHOOSETESTACCESS_H
