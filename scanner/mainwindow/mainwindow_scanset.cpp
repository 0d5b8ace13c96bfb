// Settings-panel bridge and scan-set templates.
#include "mainwindow.h"

namespace {
// The settings panel opens in the middle of the screen, above other windows.
void showSettingPanel(QWidget *panel, const QRect &screen)
{
    if (!panel)
        return;
    panel->move((screen.width() - panel->width()) / 2, (screen.height() - panel->height()) / 2);
    panel->show();
    panel->raise();
}
} // namespace

void MainWindow::getCutSize(QRect rec, QSize size)
{
    Q_UNUSED(rec);
    Q_UNUSED(size);
}

void MainWindow::getPicName(QString str, PicNameInfos picInfos)
{
    Q_UNUSED(str);
    Q_UNUSED(picInfos);
}

void MainWindow::getTestMode(bool testMode)
{
    Q_UNUSED(testMode);
}

void MainWindow::slotGetSetUiMsgShow(QString str)
{
    Q_UNUSED(str);
}

void MainWindow::getScanerSetting(pScannerParam param, pScannerParam paramCh)
{
    Q_UNUSED(param);
    Q_UNUSED(paramCh);
}

void MainWindow::on_btnScanSet_clicked()
{
    showSettingPanel(pSetting, rectScreen);
}

void MainWindow::on_btnSet_clicked()
{
    showSettingPanel(pSetting, rectScreen);
}

void MainWindow::on_btnOpenCfg_clicked() {}

void MainWindow::on_btnSaveCfg_clicked() {}
