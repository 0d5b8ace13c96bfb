// wekCommon: copying and deleting files, and the lists of scanned files.
#include "wekcommon.h"

#include "kivLog.h"
#include "wekcommon_store_p.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// '\' becomes '/', and one trailing '/' is dropped.
QString normalisedDestination(QString dst)
{
    dst.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (dst.endsWith(QLatin1Char('/')))
        dst.chop(1);
    return dst;
}

bool isPictureFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

} // namespace

bool wekCommon::copyFileToPath(QString src, QString dst, bool cover)
{
    // Backslashes become forward slashes and one trailing slash is dropped. A lone "/" therefore
    // becomes empty text, which the last branch below rejects.
    dst = normalisedDestination(dst);
    const QFileInfo srcInfo(src);
    // Only a missing source is rejected here. An existing folder also passes this test, because
    // exists() holds for it.
    if (!srcInfo.isFile() && !srcInfo.exists()) {
        KIV_LOG_INFO("src is not file");
        return false;
    }

    // The destination decides the case: an existing file is the exact target, an existing folder
    // receives the source under its own name, and anything else is treated as a folder to create.
    const QFileInfo dstInfo(dst);
    QString target;
    if (dstInfo.isFile()) {
        target = dst;
        // The paths are compared as text only, so two different spellings of the same path are not
        // caught here.
        if (src == dst) {
            KIV_LOG_INFO("src = dst skip");
            return true;
        }
        // When cover is false, the existing file stays. QFile::copy never overwrites, so the copy
        // below then returns false.
        if (cover) {
            KIV_LOG_INFO("do cop cove");
            QFile::remove(dst);
        } else {
            KIV_LOG_INFO("do cop not cove");
        }
    } else if (dstInfo.isDir()) {
        // Example: dst "/tmp/out" and src "/home/a/scan1.jpg" give the target
        // "/tmp/out/scan1.jpg".
        target = QStringLiteral("%1/%2").arg(dst, srcInfo.fileName());
        if (src == target) {
            KIV_LOG_INFO("src folder = dst folder skip");
            return true;
        }
        // In the folder case, a same-named file is always replaced, whatever cover says.
        if (QFileInfo::exists(target)) {
            KIV_LOG_INFO("remove dst {} ", target);
            QFile::remove(target);
        }
    } else {
        if (dst.isEmpty())
            return false;
        KIV_LOG_INFO("unkown dst file do create dir");
        // mkdir creates only the last level. If a parent folder is missing, it fails and the copy
        // below returns false.
        QDir().mkdir(dst);
        target = QStringLiteral("%1/%2").arg(dst, srcInfo.fileName());
    }

    KIV_LOG_INFO("copr from {} to {}", src, target);
    const bool copied = QFile::copy(src, target);
    if (copied)
        KIV_LOG_INFO("copy dst file ok");
    return copied;
}

// Each file keeps its own name inside dstDir. The first failed copy returns false and leaves
// earlier copies in place. Without clearFirst, a name already present fails, because QFile::copy
// does not overwrite.
bool wekCommon::coverFileToPath(const QVector<QString> &files, QString dstDir, bool clearFirst)
{
    dstDir = normalisedDestination(dstDir);
    // An empty folder text would otherwise mean the file system's root.
    if (dstDir.isEmpty())
        return false;
    // mkpath also creates any missing parent folders.
    if (!QDir(dstDir).exists() && !QDir().mkpath(dstDir))
        return false;
    // The result of the clear is only logged, so a failed clear does not stop the copying.
    if (clearFirst)
        qDebug() << clearDir(dstDir);
    for (const QString &file : files) {
        const QString target = QStringLiteral("%1/%2").arg(dstDir, QFileInfo(file).fileName());
        if (!QFile::copy(file, target)) {
            qDebug() << "copy fail " << target;
            return false;
        }
        KIV_LOG_INFO("copy to {}", target);
    }
    return true;
}

// The folder itself is kept and its contents are removed, depth first. The method returns true
// even when single removals fail.
bool wekCommon::clearDir(QString path)
{
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!QFileInfo(path).isDir())
        return false;
    // Hidden entries stay; links are removed as entries and never followed.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QFileInfo &entry : entries) {
        // A link to a folder is removed as a link, so the folder it points to stays untouched.
        if (entry.isDir() && !entry.isSymLink()) {
            clearDir(entry.absoluteFilePath());
            // rmdir only removes an empty folder, which is why the recursive clear runs first.
            dir.rmdir(entry.fileName());
        } else {
            dir.remove(entry.fileName());
        }
    }
    return true;
}

// Failed removals are ignored and the result is always true. The store's lists are not changed.
bool wekCommon::clearVecFiles(const QVector<QString> &files)
{
    KIV_LOG_INFO("clear scan pics");
    for (const QString &file : files) {
        KIV_LOG_INFO("remove {}", file);
        QFile::remove(file);
    }
    return true;
}

void wekCommon::delFiles(QVector<QString> files)
{
    for (const QString &file : files) {
        KIV_LOG_INFO("del src file {}", file);
        if (QFile::exists(file)) {
            const bool removed = QFile::remove(file);
            KIV_LOG_INFO("del src file ret {}", removed);
        }
    }
}

// Every path is appended to vecScanFilePaths, and jpg/jpeg paths also go to vecScanJpegFiles;
// duplicates are kept. Logging waits until the lock is released.
void wekCommon::saveScanFilePath(QVector<QString> files)
{
    QVector<QString> pictures;
    {
        wekStore &store = wekState();
        std::lock_guard<std::mutex> lock(store.mutex);
        for (const QString &file : files) {
            store.vecScanFilePaths.append(file);
            // The suffix test is case-sensitive, so "scan.JPG" is not counted as a picture.
            if (isPictureFile(file)) {
                store.vecScanJpegFiles.append(file);
                pictures.append(file);
            }
        }
    }
    for (const QString &file : pictures)
        KIV_LOG_WARN("scan jpg push {}", file);
}

// A missing file is still recorded and only logged. Even a .jpg path is not added to the picture
// list here.
void wekCommon::saveScanFilePath(QString file)
{
    if (!QFileInfo::exists(file))
        KIV_LOG_INFO("file {} not exist", file);
    wekStore &store = wekState();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.vecScanFilePaths.append(file);
}

void wekCommon::clearScanFilePath()
{
    KIV_LOG_INFO("clear scan pics");
    QVector<QString> pictures;
    {
        wekStore &store = wekState();
        std::lock_guard<std::mutex> lock(store.mutex);
        // The swap empties the picture list in one step under the lock. The files are deleted
        // afterwards, outside the lock. Non-picture paths are forgotten, but their files stay on
        // disk.
        pictures.swap(store.vecScanJpegFiles);
        store.vecScanFilePaths.clear();
    }
    for (const QString &file : pictures)
        QFile::remove(file);
}

namespace {
void logJoinedPicture(const QString &mergedFile, bool exists)
{
    if (exists)
        KIV_LOG_INFO("id scan save scan jpg file {}", mergedFile);
    else
        KIV_LOG_INFO("id scan fail jpg not find in {}", mergedFile);
}
} // namespace

// Takes the last two picture entries as the two sides and drops them. Example: [a,b,c] becomes [a,
// merged]. If the merged file is missing, the list becomes just [a]. With fewer than two entries,
// nothing changes.
void wekCommon::saveIDScanFilePath(QString mergedFile)
{
    const bool mergedExists = QFileInfo::exists(mergedFile);
    bool removedTwo = false;
    {
        wekStore &store = wekState();
        std::lock_guard<std::mutex> lock(store.mutex);
        if (store.vecScanJpegFiles.size() >= 2) {
            store.vecScanJpegFiles.resize(store.vecScanJpegFiles.size() - 2);
            if (mergedExists)
                store.vecScanJpegFiles.append(mergedFile);
            removedTwo = true;
        }
    }
    if (!removedTwo) {
        KIV_LOG_INFO("id scan not ok return");
        return;
    }
    KIV_LOG_INFO("id scan do remove two src scan jpg file");
    logJoinedPicture(mergedFile, mergedExists);
}

void wekCommon::saveIDScanFilePath(QString mergedFile, const QVector<QString> &sources)
{
    const bool mergedExists = QFileInfo::exists(mergedFile);
    {
        wekStore &store = wekState();
        std::lock_guard<std::mutex> lock(store.mutex);
        // removeOne drops only the first equal entry, and sources not in the list are ignored.
        for (const QString &source : sources)
            store.vecScanJpegFiles.removeOne(source);
        if (mergedExists)
            store.vecScanJpegFiles.append(mergedFile);
    }
    logJoinedPicture(mergedFile, mergedExists);
}

namespace {
void saveManualPass(QVector<QString> wekStore::*list, const QVector<QString> &files)
{
    {
        wekStore &store = wekState();
        std::lock_guard<std::mutex> lock(store.mutex);
        // An empty input clears the chosen list; otherwise the files are appended, duplicates
        // included.
        if (files.isEmpty())
            (store.*list).clear();
        else
            (store.*list) += files;
    }
    for (const QString &file : files)
        KIV_LOG_WARN("scan jpg push {}", file);
}
} // namespace

void wekCommon::saveScanManualFilePathFirst(QVector<QString> files)
{
    saveManualPass(&wekStore::vecScanManualJpegFilesFirst, files);
}

void wekCommon::saveScanManualFilePathEnd(QVector<QString> files)
{
    saveManualPass(&wekStore::vecScanManualJpegFilesEnd, files);
}
