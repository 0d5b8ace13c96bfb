// Output file naming of the system tab: prefix and date, time and number
// switches, sent to the main window whenever one of them changes.
#include "setting.h"

#include "common/kivLog.h"
#include "ui_setting.h"

void setting::checkPicName()
{
    picNameInfos.bDate = ui->checkBoxDate->isChecked();
    picNameInfos.bTime = ui->checkBoxTime->isChecked();
    picNameInfos.bPicNum = ui->checkBoxPicNum->isChecked();
}

// Each box re-reads all three, so one click sends the boxes' whole state.
void setting::on_checkBoxDate_clicked()
{
    checkPicName();
    emit sendPicName(strPicNamePrefix, picNameInfos);
}

void setting::on_checkBoxTime_clicked()
{
    checkPicName();
    emit sendPicName(strPicNamePrefix, picNameInfos);
}

void setting::on_checkBoxPicNum_clicked()
{
    checkPicName();
    emit sendPicName(strPicNamePrefix, picNameInfos);
}

// Typed or set by the program: the prefix follows the field; the switches
// go out as last stored.
void setting::on_leSysSetFileName_textChanged(const QString &text)
{
    strPicNamePrefix = text;
    emit sendPicName(strPicNamePrefix, picNameInfos);
}

void setting::on_btnSysSet_clicked()
{
    const QString name = ui->leSysSetFileName->text();
    KIV_LOG_INFO("file name prefix {}", name);
    pScanParamCh->FileName = name;
    pScanParamEn->FileName = name;
    emit sendScanSetting(pScanParamEn, pScanParamCh);
    checkPicName();
    emit sendPicName(strPicNamePrefix, picNameInfos);
    hide();
}
