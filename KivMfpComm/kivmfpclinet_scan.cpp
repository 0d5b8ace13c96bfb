// Scan operations of the client; the steps live in KivScanFlow.
#include "kivmfpclinet.h"

#include "kivscanflow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

KivMfpGetFileResult *KivMfpClinet::ScanFile(KivMfpScanStartParam *param, QString dir, QVector<QString> &files)
{
    if (!param)
        return nullptr;
    saveDir = dir;
    return KivScanFlow(*this, KivScanFlow::Kind::Single, param, files).runSingle();
}

KivMfpGetFileResult *KivMfpClinet::ScanFileTest(KivMfpScanStartParam *param, QVector<QString> &files)
{
    if (!param)
        return nullptr;
    return KivScanFlow(*this, KivScanFlow::Kind::Test, param, files).runTest();
}

KivMfpGetFileResult *KivMfpClinet::ScanFileContinueStart(KivMfpScanStartParam *param, QString dir,
                                                         QVector<QString> &files, QString taskId)
{
    if (!param)
        return nullptr;
    saveDir = dir;
    return KivScanFlow(*this, KivScanFlow::Kind::ContinueStart, param, files).runContinueStart(taskId);
}

KivMfpGetFileResult *KivMfpClinet::ScanFileContinue(KivMfpScanStartParam *param, QString dir, QVector<QString> &files,
                                                    QString taskId)
{
    if (!param)
        return nullptr;
    saveDir = dir;
    return KivScanFlow(*this, KivScanFlow::Kind::Continue, param, files).runContinue(taskId);
}

KivMfpGetFileResult *KivMfpClinet::ScanFileContinueEnd(KivMfpScanStartParam *param, QString dir,
                                                       QVector<QString> &files, QString taskId, QString modeType)
{
    if (!param)
        return nullptr;
    saveDir = dir;
    return KivScanFlow(*this, KivScanFlow::Kind::End, param, files).runEnd(taskId, modeType);
}

bool KivMfpClinet::copyFileToPath(QString src, QString dst, bool cover)
{
    dst.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo source(src);
    if (!source.isFile())
        return false;
    const QFileInfo target(dst);
    if (target.isFile()) {
        if (target.absoluteFilePath() == source.absoluteFilePath())
            return true;
        if (cover)
            QFile::remove(dst);
        return QFile::copy(src, dst);
    }
    if (target.isDir()) {
        const QString into = QDir(dst).filePath(source.fileName());
        if (QFileInfo(into).absoluteFilePath() == source.absoluteFilePath())
            return true;
        QFile::remove(into);
        return QFile::copy(src, into);
    }
    return false;
}
