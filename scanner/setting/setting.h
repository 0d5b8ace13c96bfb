#ifndef SETTING_H
#define SETTING_H

#include "kivScannerParam.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// The output file-name switches: append the date, the time, a picture number.
struct PicNameInfos
{
    bool bDate;
    bool bTime;
    bool bPicNum;
};

// The scan settings panel, one per process.
//
// This first stage is the panel's outward face that the main window wires:
// the singleton, its initialisation and the signals and slots of both
// directions. The panel's own window comes later.
class setting : public QWidget
{
    Q_OBJECT
public:
    // Created hidden on first use; deleted when the application quits.
    static setting *getInstanceEx();

    // (Re-)initialises the panel for a device; false when it cannot.
    bool init(const QString &strOutPath, const QString &strDevInfo);

signals:
    void sendScanSetting(pScannerParam paramEn, pScannerParam paramCh);
    void sendCutRoi(QRect rec, QSize size);
    void sendPicName(QString str, PicNameInfos picInfos);
    void setScanBtnUse(bool bUse);
    void sendTestMode(bool bIsTestMode);
    void sigStartPushScan(bool bPushScan);
    void sigSendSetErrMsg(QString str);
    void sigScanTips(bool bIdScan);
    void sigSetUiScanDoblueManual(bool bDo, QString strFileFormat);

public slots:
    void getScanParCh(pScannerParam param);
    void getScanParEn(pScannerParam param);
    void getScanSetThenShow(pScannerParam paramEn, pScannerParam paramCh);
    void slotSetPushScan(bool bWork);
    void slotSetScanContinue(bool bSet);
    void slotShowScanCounts(QString strSubFix, bool bAdd);
    void slotSetUiIDScanEnabled(bool bEnabled);

private:
    explicit setting(QWidget *parent);

    pScannerParam pScanParamEn = nullptr;
    pScannerParam pScanParamCh = nullptr;
};

#endif // SETTING_H
