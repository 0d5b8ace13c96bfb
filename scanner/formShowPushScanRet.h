#ifndef FORMSHOWPUSHSCANRET_H
#define FORMSHOWPUSHSCANRET_H

#include <QWidget>

// The push-scan result window: lists the files the device pushed.
//
// This first stage is the hidden window that the main window makes at
// start-up and closes at the end; its list comes later.
class formShowPushScanRet : public QWidget
{
    Q_OBJECT
public:
    explicit formShowPushScanRet(QWidget *parent);
};

#endif // FORMSHOWPUSHSCANRET_H
