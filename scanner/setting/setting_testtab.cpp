// The scan self-test tab: test mode, sample picture and deviations.
#include "setting.h"

bool setting::getScanTestRoi(QRect &rect)
{
    rect = QRect();
    return true;
}

QList<QString> setting::getScanTestPar()
{
    return {};
}

void setting::on_btnGetTestPic_clicked() {}

void setting::on_btnGetTestPicRoiNot_clicked() {}

void setting::on_chTestMode_clicked() {}
