#ifndef PROTOCOLCLIENT_H
#define PROTOCOLCLIENT_H

#include "kivScannerParam.h"
#include "kivmfpprotocol.h"

#include <QObject>
#include <QString>
#include <QVector>

// The process-wide controller of the current device.
//
// This first stage carries the controller's outward face that the main
// window wires at start-up (its signals, the slots the window drives, the
// stop of status polling); it talks to no device yet.
class protocolClient : public QObject
{
    Q_OBJECT
public:
    // The one controller, made by the first call with that device-info text;
    // later calls ignore their argument.
    static protocolClient *getInstance(const QString &devInfo);

    protocolClient(const QString &devInfo, QObject *parent);
    ~protocolClient() override;

    // Stops status polling before a scan, a device change or the end.
    void exitWithStopThQuery();
    void usbExit(bool isScan, bool bInsert);

signals:
    void sendDeviceType(QString modeType, int traySelect);
    void sendScanTime(int size, QString startTime, QString endTime, qlonglong scanTime);
    void sendScanStatus(KivMfpGetDeviceStateResult *kiv, bool isRestart);
    void sendScanErrorCode(QString deviceCode, QString errorCode);
    void sendOutPutFilePath(QVector<QString> vecFilePath);
    void sendShowScanCotinueUi();
    void sendScanWaitUi(bool isShowUi);
    void sigSendErrMsgShowUi(QString strMsg, int iErrCode);
    void sigSendCacelScanMsg(bool bStopTimer);

public slots:
    void getReStartUsbQueryTh();
    void getScanContinueUiResult(bool isEnd);
    void getStartScanTask(pScannerParam pScan, const bool &bSet, const QString &dstPath,
                          const QString &deviceInfo);

private:
    QString strDevInfo;
};

#endif // PROTOCOLCLIENT_H
