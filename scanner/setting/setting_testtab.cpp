// The scan self-test tab: test mode, sample picture and the two deviations
// the main window's check takes.
#include "setting.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/messagePresenter.h"
#include "common/pictureGuard.h"
#include "picConvert/pictureReader.h"
#include "setting/pictureFit.h"
#include "ui_setting.h"

#include <QFileInfo>

bool setting::getScanTestRoi(QRect &rect)
{
    rect = rectTestInPicture;
    return true;
}

QList<QString> setting::getScanTestPar()
{
    return {QString::number(ui->spPMD->value()), QString::number(ui->spMMD->value())};
}

void setting::applyTestMode()
{
    const bool on = ui->chTestMode->isChecked();
    const QString word = on ? QStringLiteral("Yes") : QStringLiteral("No");
    emit sendTestMode(on);
    KIV_LOG_INFO("strTestMode is {}", word);
    writeMainOption(kivcfg::IsTestModel, word);
}

void setting::on_chTestMode_clicked()
{
    applyTestMode();
}

void setting::on_btnGetTestPic_clicked()
{
    if (!QFileInfo::exists(strTestPicPath)) {
        boxes->information(nullptr, stLanShow.strWarn, QStringLiteral("not find ") + strTestPicPath);
        return;
    }
    // Through the picture reader, as every decode; memory that runs out
    // leaves the tab as an unreadable picture does.
    QImage picture;
    kivguard::guarded("test picture", [&] {
        picture = picconv::readPicture(strTestPicPath);
        return true;
    });
    if (picture.isNull()) {
        KIV_LOG_INFO("image test is null");
        return;
    }
    imageTest = picture;
    // The band rows of the test picture are not kept.
    showFitted(imageTest, ui->labelViewTest, testViewPixmap, dTestFactorW, dTestFactorH);
}

void setting::on_btnGetTestPicRoiNot_clicked() {}
