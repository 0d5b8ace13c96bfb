#ifndef THREADGETSCANFILE_H
#define THREADGETSCANFILE_H

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class KivMfpClinet;
class KivMfpScanStartParam;

// Runs one scan through a device client of its own and reports the outcome
// and its timing by signals. The controller builds and wires it, but the
// program scans through the controller's scan task instead, so it never runs.
class threadGetScanFile : public QObject
{
    Q_OBJECT
public:
    threadGetScanFile(const QString &deviceInfo, QObject *parent);
    ~threadGetScanFile() override;

    // Targets the next scan: the device from the device-info text, the output
    // folder and the request fields taken from `param`.
    bool init(KivMfpScanStartParam *param, const QString &dstPath);

signals:
    bool sendScanFinish(bool isSuccess, bool isContinue, QString errMsg, QVector<QString> vecDstFilesClient);
    void sendThreadScanTime(int size, QString startTime, QString endTime, qlonglong scanTime);

public slots:
    void startThreadTask();
    void stopThreadScanTask();
    void getScanContinueUiResult(bool isEnd);

private:
    friend class threadGetScanFileTestAccess;

    void doScan();
    void finish(bool isSuccess, bool isContinue, const QString &message);

    KivMfpClinet *pClient = nullptr;
    QMutex mutex;
    QString strDevInfo;
    QString strScanMode;
    int devicePort = 0;
    int iSafeDevice = 0;
    QString strConnectType;
    QString ipAddr;
    QString usbName;
    KivMfpScanStartParam *pScanStartParam = nullptr;
    QVector<QString> vecScanFiles;
    bool bPdfToJpg = false;
    QString strDstPath;
    QString startTime;
    QString endTime;
    qint64 scanTime = 0;
    int scanCount = 0;
    QString scanTaskId;
    QStringList lstPar;
};

#endif // THREADGETSCANFILE_H
