// Saving processed pages into a folder of their own, and copying files.
#include "mainwindow.h"

#include "common/kivCommonDef.h"
#include "common/kivFileCopy.h"
#include "common/kivLog.h"
#include "common/outputFolder.h"
#include "mainwindow/pageImage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <opencv2/imgproc.hpp>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
// JPEG quality handed to kivpages::replaceWithPicture for every page this file writes; 100 is the
// top of Qt's 0 to 100 quality range.
constexpr int kSaveQuality = 100;

// The picture to write for a processed page matrix: colour pages in RGB
// order, grey pages as 8-bit grey. Null when the matrix is no 8-bit grey or
// colour page.
QImage processedPagePicture(const cv::Mat &mat)
{
    // Only 8-bit pages are turned into pictures; an empty matrix or a 16-bit or float one gives a
    // null QImage, which the write step counts as a page not written.
    if (mat.empty() || mat.depth() != CV_8U)
        return QImage();
    // QImage::copy gives the picture its own pixel buffer, so it stays valid after the matrix goes
    // away.
    if (mat.channels() == 1)
        return kivpages::wrapMat(mat).copy();
    if (mat.channels() != 3 && mat.channels() != 4)
        return QImage();
    cv::Mat rgb;
    // OpenCV turns a three- or four-channel BGR page into three-channel RGB here, so a
    // four-channel page loses its fourth channel.
    cv::cvtColor(mat, rgb, cv::COLOR_BGR2RGB);
    return kivpages::wrapMat(rgb).copy();
}
} // namespace

void MainWindow::on_btnSaveFile_clicked()
{
    if (listImageNames.isEmpty()) {
        bNeedSave = true;
        QMessageBox::warning(nullptr, uiText.strWarn, uiText.strNoFiles);
        return;
    }
    // A PDF result is not written out a second time.
    if (dstFileSuffix == QLatin1String("pdf")) {
        KIV_LOG_INFO("pdf not save again");
        return;
    }
    // The stamp has one-second resolution, so two saves in the same second share one folder name.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    const QString chosen =
        QFileDialog::getExistingDirectory(this, QString(), QString(), QFileDialog::ShowDirsOnly);
    const auto saveFailed = [this](const QString &detail) {
        QMessageBox::warning(this, uiText.strMessage, uiText.strSaveFailed + QStringLiteral(": ") + detail);
    };
    if (chosen.isEmpty()) {
        // An empty path means the folder dialog was cancelled; nothing is written.
        saveFailed(failureDetail(uiText.strReasonNoFolder));
        return;
    }
    strSaveBaseDir = chosen;
    const QString folderName = QStringLiteral("Scan_output_%1").arg(stamp);
    strSaveDir = QStringLiteral("%1/%2").arg(chosen, folderName);
    // A second save within the same second writes into the same folder.
    if (::mkdir(QFile::encodeName(strSaveDir).constData(), 0777) != 0 && !QFileInfo(strSaveDir).isDir()) {
        // errno is read straight after mkdir, before any other call can overwrite it.
        const QString cause = QString::fromLocal8Bit(std::strerror(errno));
        KIV_LOG_ERROR("save folder {} not created: {}", strSaveDir, cause);
        saveFailed(failureDetail(uiText.strReasonFolderNotMade, strSaveDir, cause));
        return;
    }

    // The first page that could not be written is named, with why.
    QString unwritten;
    QString cause;
    // Returns whether the page was written; only the first failure's path and reason are kept for
    // the message, and later failures are only logged.
    const auto write = [&](const QImage &picture, const QString &path, int page) {
        QString why;
        // A null picture is refused before any write and is logged with an empty reason.
        if (!picture.isNull() && kivpages::replaceWithPicture(picture, path, kSaveQuality, &why))
            return true;
        KIV_LOG_ERROR("page {} not written to {}: {}", page, path, why);
        if (unwritten.isEmpty()) {
            unwritten = path;
            cause = why;
        }
        return false;
    };
    for (int i = 0; i < listPreImagesMats.size(); ++i) {
        // QList::value gives an empty string past the end of the list, so pages without a code
        // name are skipped.
        if (!listCodeNames.value(i).contains(isOpecvPic))
            continue;
        // Only the name: a page never lands outside the save folder.
        const QString path = strSaveDir + QLatin1Char('/') + QFileInfo(listImageNames.value(i)).fileName();
        // Pages are numbered from 1 in the log, so index 0 is logged as page 1.
        write(processedPagePicture(listPreImagesMats.at(i)), path, i + 1);
    }
    for (int j = 0; j < listQImages.size(); ++j) {
        // A page whose current name still equals its original name has nothing new to save.
        if (listCurNames.value(j) == listImageNames.value(j)) {
            KIV_LOG_INFO("not need save...");
            continue;
        }
        const QImage &picture = listQImages.at(j);
        if (picture.isNull())
            continue;
        const QString path = strSaveDir + QLatin1Char('/') + QFileInfo(listCurNames.value(j)).fileName();
        if (write(picture, path, j + 1))
            KIV_LOG_INFO("save is {}", path);
    }

    // One unwritten page makes the whole save report failure, and bNeedSave keeps its previous
    // value.
    if (!unwritten.isEmpty()) {
        saveFailed(failureDetail(uiText.strReasonNotWritten, unwritten, cause));
        return;
    }
    bNeedSave = false;
    QMessageBox::warning(this, uiText.strMessage, uiText.strPictureSavedIn + strSaveDir);
}

bool MainWindow::copyFileToPath(QString src, QString dst, bool cover)
{
    return kivfiles::copyFileToPath(src, dst, cover);
}

// Copies the tree recursively and stops at the first failure, so files copied before it stay where
// they are.
bool MainWindow::copyDirectoryFiles(const QString &fromDir, const QString &toDir, bool cover)
{
    const QDir source(fromDir);
    QDir target(toDir);
    // QDir::mkdir creates only the last level, so the parent of toDir must already exist.
    if (!target.exists() && !target.mkdir(target.absolutePath())) {
        KIV_LOG_ERROR("folder {} not created", toDir);
        return false;
    }
    // Uses QDir's default filter, which lists "." and ".." but leaves out hidden entries.
    const QFileInfoList entries = source.entryInfoList();
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
            continue;
        const QString targetPath = outputFolder::pathOf(target.absolutePath(), entry.fileName());
        if (entry.isDir()) {
            if (!copyDirectoryFiles(entry.filePath(), targetPath, cover))
                return false;
            continue;
        }
        // Without cover an existing file stays and the copy fails.
        if (!cover && QFileInfo::exists(targetPath)) {
            KIV_LOG_ERROR("{} exists, not replaced", targetPath);
            return false;
        }
        // cover is passed as true because an existing file was already refused above when cover is
        // false; the call is given the target folder rather than targetPath.
        if (!kivfiles::copyFileToPath(entry.filePath(), target.absolutePath(), true))
            return false;
    }
    return true;
}
