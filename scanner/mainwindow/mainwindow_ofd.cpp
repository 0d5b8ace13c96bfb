// OFD document export.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "common/windowJob.h"
#include "ofd/ofdGenerator.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

namespace {
constexpr unsigned long kOfdButtonPauseMs = 500;

QString ofdFailureDetail(const ofdGenerator::Failure &failure, const stMainUiLanguageShow &uiText)
{
    switch (failure.kind) {
    case ofdGenerator::Failure::NoPictures:
        return failureDetail(uiText.strReasonNoPictures);
    case ofdGenerator::Failure::PictureUnreadable:
        return failureDetail(uiText.strReasonUnreadable, failure.path);
    case ofdGenerator::Failure::None:
    case ofdGenerator::Failure::NotWritten:
    case ofdGenerator::Failure::Stopped:
        break;
    }
    return failureDetail(uiText.strReasonNotWritten, failure.path, failure.cause);
}
} // namespace

void MainWindow::on_btnOfd_clicked()
{
    KIV_LOG_INFO("start ofd generator ofd source is {}", strLastOutFile);
    if (!QFileInfo(strLastOutFile).isFile()) {
        KIV_LOG_WARN("file not exist in {}", strLastOutFile);
        QMessageBox::information(this, uiText.strMessage, uiText.strScanImageFirst + strLastOutFile, QMessageBox::Ok);
        return;
    }
    if (!acceptPictureScan(strLastOutFile))
        return;

    ui->btnOfd->setEnabled(false);
    QCoreApplication::processEvents();

    const QString workDir = strOutPutPath + QStringLiteral("/ofd_") + QFileInfo(strLastOutFile).baseName();
    const QByteArray workDirBytes = QFile::encodeName(workDir);
    for (const QString &file : qAsConst(vecScanFiles))
        KIV_LOG_INFO("ofd src file is {}", file);

    // The page size comes from the first picture; one that cannot be read
    // leaves no size, and the writer then makes no package.
    float width = 0;
    float height = 0;
    bool sized = false;
    kivguard::guarded("ofd page size", [&] {
        sized = ofdGenerator::pageSizeOfPicture(strLastOutFile, &width, &height);
        return sized;
    });
    if (!sized)
        width = height = 0;

    // Judged by the writer's answer alone: an older package of the same name
    // that a failed run leaves in place must not pass for the new one. The
    // writer runs on a thread of its own; the window answers meanwhile, and
    // a close stops the writer, which then leaves no new package.
    const QVector<QString> pictures = vecScanFiles;
    bool made = false;
    ofdGenerator::Failure failure;
    const windowJob::Outcome outcome = windowJob::run([&](const windowJob::StopCheck &stopped) {
        ofdGenerator generator;
        generator.setStopCheck(stopped);
        kivguard::guarded("ofd", [&] {
            made = generator.generateOFD(pictures, pictures.size(), workDirBytes.constData(), width, height);
            return made;
        });
        failure = generator.failure();
    });

    const QString package = QFile::decodeName(workDirBytes) + QStringLiteral(".ofd");
    // A close came meanwhile: nothing more is shown or copied.
    if (outcome == windowJob::Outcome::Stopped || bClosingWindow) {
        KIV_LOG_INFO("ofd package {} {} as the window closed", package, made ? "written" : "not made");
        ui->btnOfd->setEnabled(true);
        return;
    }
    if (made) {
        QMessageBox::information(this, uiText.strFileCreateIn + QLatin1Char(' '), package, QMessageBox::Ok);
    } else {
        // The size came from the scan's first file, which names the picture.
        if (!sized && failure.kind != ofdGenerator::Failure::NoPictures) {
            failure.kind = ofdGenerator::Failure::PictureUnreadable;
            failure.path = strLastOutFile;
        }
        KIV_LOG_ERROR("ofd package {} not made: {} {} {}", package, static_cast<int>(failure.kind), failure.path,
                      failure.cause);
        // The title alone is not seen in every window frame: the text says
        // what failed and why, and names no older package as if it were new.
        QMessageBox::warning(this, uiText.strFileGenFailed, uiText.strOfdNotMade + ofdFailureDetail(failure, uiText),
                             QMessageBox::Ok);
    }

    QThread::msleep(kOfdButtonPauseMs);
    ui->btnOfd->setEnabled(true);
    if (made)
        copyFileToPath(package, strOutPutPath, true);
}
