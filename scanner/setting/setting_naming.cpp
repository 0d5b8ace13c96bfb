// Output file naming of the system tab: prefix and date, time and number
// switches.
#include "setting.h"

void setting::on_btnSysSet_clicked() {}

void setting::on_checkBoxDate_clicked() {}

void setting::on_checkBoxTime_clicked() {}

void setting::on_checkBoxPicNum_clicked() {}

void setting::on_leSysSetFileName_textChanged(const QString &text)
{
    Q_UNUSED(text);
}
