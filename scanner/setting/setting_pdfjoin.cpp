// Joining the last scanned JPEG pictures into one PDF, and clearing the
// recorded pictures.
#include "setting.h"

#include "common/kivLog.h"
#include "common/messagePresenter.h"
#include "common/windowJob.h"
#include "common/wekcommon.h"
#include "picConvert/tiffCovert.h"
#include "ui_setting.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>

namespace {
// The suffixes the recorded JPEG list takes, letter case included.
bool isJpegSuffix(const QString &suffix)
{
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}
} // namespace

void setting::slotShowScanCounts(QString strSubFix, bool bAdd)
{
    if (!isJpegSuffix(strSubFix))
        return;
    // The spin box keeps the value within its range.
    ui->spPicCounts->setValue(ui->spPicCounts->value() + (bAdd ? 1 : -1));
}

bool setting::checkIsAllJpg(int n)
{
    int pictures = 0;
    for (const QString &file : wekCommon::getScanFilePaths()) {
        if (isJpegSuffix(QFileInfo(file).suffix()))
            ++pictures;
    }
    return pictures >= n;
}

void setting::on_btnCovertToPdf_clicked()
{
    const int count = ui->spPicCounts->value();
    if (count == 0)
        return;
    QVector<QString> pictures = wekCommon::getScanJpgFiles();
    if (pictures.isEmpty()) {
        ui->spPicCounts->setValue(0);
        boxes->information(nullptr, stLanShow.strWarn, stLanShow.strMsgScanJpgFirst);
        return;
    }
    if (count < pictures.size())
        pictures.remove(0, pictures.size() - count);

    // The join runs on a thread of its own, so the panel and the main window
    // answer meanwhile; the program's close stops it, and then no document
    // is left half written and nothing is shown.
    const QString pageSize = pScanParamEn->OriginalSize;
    QString document;
    QString unreadable;
    bool joined = false;
    // One join at a time: the panel answers while this one runs.
    ui->btnCovertToPdf->setEnabled(false);
    const windowJob::Outcome outcome = windowJob::run([&](const windowJob::StopCheck &stopped) {
        tiffCovert converter;
        converter.setStopRequest(stopped);
        joined = converter.picToPdf(pictures, document, pageSize);
        unreadable = converter.unreadablePicture();
    });
    ui->btnCovertToPdf->setEnabled(true);
    if (outcome == windowJob::Outcome::Stopped) {
        KIV_LOG_INFO("jpg to pdf {} {} as the program closed", document, joined ? "written" : "not made");
        return;
    }
    if (!joined) {
        KIV_LOG_WARN("jpg to pdf failed");
        // A document that could not be written has had the writer's notice
        // already, with its path and why.
        if (!unreadable.isEmpty())
            boxes->warning(nullptr, stLanShow.strWarn, stLanShow.strJoinPictureUnreadable + unreadable);
        return;
    }
    KIV_LOG_INFO("jpg to pdf {}", document);
    boxes->information(nullptr, QStringLiteral("pdf"), QStringLiteral("pdf--->") + document);
}

void setting::on_btnClearAllPics_clicked()
{
    if (wekCommon::getScanJpgFiles().isEmpty())
        return;
    if (!askYesNo(stLanShow.strWarn, stLanShow.strClearPicsAsk))
        return;
    KIV_LOG_INFO("clear the recorded pictures");
    ui->spPicCounts->setValue(0);
    wekCommon::clearScanFilePath();
}

bool setting::askYesNo(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.button(QMessageBox::Yes)->setText(stLanShow.strYes);
    box.button(QMessageBox::No)->setText(stLanShow.strNo);
    return box.exec() == QMessageBox::Yes;
}
