// Language, skin and logging options of the system tab, read back from the
// main configuration file at start-up.
#include "setting.h"

bool setting::initLogManage()
{
    return true;
}

void setting::on_cbLanguage_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void setting::on_comSkin_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void setting::on_chLogManage_clicked() {}

void setting::on_btnLogOut_clicked() {}
