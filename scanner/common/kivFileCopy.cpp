/*
 * Copies a file by deciding from what dst names whether to skip, refuse or replace. It then
 * streams the source through a QSaveFile, so the target changes only on a complete commit.
 */
#include "kivFileCopy.h"

#include "kivLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool sameFile(const QString &a, const QString &b)
{
    // A path that does not exist has an empty canonical form, so a missing target is never taken
    // as the same file.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// Streams src into a temporary file beside target and renames it over target.
bool replaceWithCopy(const QString &src, const QString &target)
{
    QFile source(src);
    if (!source.open(QIODevice::ReadOnly)) {
        KIV_LOG_ERROR("copy: cannot read {}", src);
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        KIV_LOG_ERROR("copy: cannot write {}", target);
        return false;
    }
    QByteArray block;
    // Reads in 1 MiB blocks; an empty block ends the loop at end of file or on a read error, which
    // is checked below.
    while (!(block = source.read(1 << 20)).isEmpty()) {
        if (out.write(block) != block.size()) {
            // After cancelWriting, commit returns false and discards the temporary file, leaving
            // the target untouched.
            out.cancelWriting();
            break;
        }
    }
    if (source.error() != QFileDevice::NoError)
        out.cancelWriting();
    const bool done = out.commit();
    if (done)
        KIV_LOG_INFO("copy {} to {} done", src, target);
    else
        KIV_LOG_ERROR("copy {} to {} failed", src, target);
    return done;
}

} // namespace

bool kivfiles::copyFileToPath(const QString &src, QString dst, bool cover)
{
    dst.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo source(src);
    if (!source.exists()) {
        KIV_LOG_INFO("src is not file");
        return false;
    }
    const QFileInfo destination(dst);
    if (destination.isFile()) {
        if (sameFile(src, dst)) {
            KIV_LOG_INFO("src = dst skip");
            return true;
        }
        if (!cover) {
            KIV_LOG_INFO("do cop not cove");
            return false;
        }
        KIV_LOG_INFO("do cop cove");
        return replaceWithCopy(src, dst);
    }
    if (destination.isDir()) {
        // In a folder, the target is the folder plus src's file name: "/out" and "/a/b.jpg" give
        // "/out/b.jpg".
        const QString target = QStringLiteral("%1/%2").arg(dst, source.fileName());
        if (sameFile(src, target)) {
            KIV_LOG_INFO("src folder = dst folder skip");
            return true;
        }
        KIV_LOG_INFO("remove dst {} ", target);
        return replaceWithCopy(src, target);
    }
    KIV_LOG_INFO("unkown dst file");
    return false;
}
