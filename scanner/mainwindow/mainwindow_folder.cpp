// Output folder choice and emptying of the page list.
#include "mainwindow.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryFile>

namespace {

const char kConfigNote[] = "# pn6 px8是多功能一体机--> hb7 是单扫模板--> lq4 是多扫模板";

// Whether new files can be made in the folder. The probe is a file of a new,
// unique name, created exclusively and removed again, so no file of the
// user's is ever opened, let alone emptied.
bool canWriteInto(const QString &folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.kivWriteTest-XXXXXX"));
    return probe.open();
}

} // namespace

void MainWindow::on_btnPicPath_clicked()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, uiText.strSelectFolder, QStringLiteral("/"), QFileDialog::ShowDirsOnly);
    // A cancelled dialog keeps the folder as it is.
    if (folder.isEmpty()) {
        KIV_LOG_INFO("output folder not changed");
        return;
    }
    if (!canWriteInto(folder)) {
        KIV_LOG_WARN("{} is not writeable", folder);
        QMessageBox::warning(nullptr, uiText.strMessage, folder + QLatin1Char(' ') + uiText.strNoWritePermission,
                             QMessageBox::Ok);
        return;
    }
    KIV_LOG_INFO("{} is writeable", folder);
    ui->textEditPicPath->setText(folder);
    strOutPutPath = folder;

    const QString cfgPath = wekCommon::getCfgFilePath();
    KIV_LOG_INFO("set output path is {}", cfgPath);
    AppConfig config(cfgPath);
    if (!config.iniConfInit(true, false)) {
        KIV_LOG_WARN("output folder used but not remembered: no {}", cfgPath);
        return;
    }
    kivcfg::write(config, kivcfg::OutPutPath, folder);
    kivcfg::write(config, kivcfg::InfosNote, QString::fromUtf8(kConfigNote));
}

// Empties the page list and the viewer; the scanned files stay on disk.
void MainWindow::on_btnDelFiles_clicked()
{
    QMessageBox box(QMessageBox::Warning, uiText.strWarn, uiText.strEmptyPhotosAsk,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.button(QMessageBox::Yes)->setText(uiText.strYes);
    box.button(QMessageBox::No)->setText(uiText.strNo);
    box.button(QMessageBox::Cancel)->setText(uiText.strCancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        clearAllPic();
        break;
    case QMessageBox::No:
        KIV_LOG_INFO("not need clean");
        break;
    default:
        KIV_LOG_INFO("skip not need clean");
        break;
    }
}
