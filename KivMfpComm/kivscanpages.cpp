/*
 * Moves each stored page to its final name in the save folder and appends the resulting path to
 * the caller's list; removeAll deletes this call's pages again. A name already taken by a page of
 * this scan gets a numbered suffix, so two pages never replace each other. KivScanResult builds
 * the heap-allocated result objects that the scan flows hand back to their caller.
 */
#include "kivscanpages.h"

#include "kivcommlog.h"
#include "kivfreename.h"
#include "kivmfpprotocol.h"
#include "kivreceivedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

// firstIndex_ marks where this call's entries begin in the caller's list, so removeAll leaves
// earlier paths alone.
KivScanPages::KivScanPages(const QString &saveDir, QVector<QString> &files)
    : saveDir_(saveDir), files_(files), firstIndex_(files.size())
{
}

QString KivScanPages::freeTarget(const QString &name) const
{
    const QString wanted = KivFreeName::inFolder(saveDir_, name);
    if (!written_.contains(wanted))
        return wanted;
    // Another page of this scan has the name: the first suffix that names
    // neither a page of this scan nor any file already there.
    for (int n = 2; n <= KivFreeName::MaxSuffix; ++n) {
        const QString candidate = KivFreeName::inFolder(saveDir_, KivFreeName::withSuffix(name, n));
        if (!written_.contains(candidate) && !QFileInfo::exists(candidate))
            return candidate;
    }
    // Every suffix up to MaxSuffix is taken; the empty result makes add keep the stored path.
    return QString();
}

QString KivScanPages::add(const QString &stored, const QString &targetName)
{
    if (stored.isEmpty()) {
        KIVCOMM_LOG_WARN("get-file reply stored no file: no page");
        return QString();
    }
    QString name = targetName;
    // When plainFileName changes the name, the name is not used and the page takes the stored
    // file's own name instead.
    if (KivReceivedFile::plainFileName(name) != name) {
        KIVCOMM_LOG_ERROR("page name \"{}\" would leave the save folder; the page keeps its stored name",
                          name.toStdString());
        name = QFileInfo(stored).fileName();
    }
    QString target = freeTarget(name);
    if (target.isEmpty()) {
        KIVCOMM_LOG_ERROR("no free name for page {}; it keeps its stored name", name.toStdString());
        target = stored;
    }
    // rename(2) replaces an existing target in one step and never follows a link there.
    const auto moved = [&] {
        return ::rename(QFile::encodeName(stored).constData(), QFile::encodeName(target).constData()) == 0;
    };
    // Two rename attempts are made; after two failures, or when the target is the stored path
    // itself, the stored path is what gets listed.
    if (target != stored && !moved() && !moved()) {
        KIVCOMM_LOG_ERROR("rename {} to {} failed; the page keeps its stored name", stored.toStdString(),
                          target.toStdString());
        target = stored;
    }
    // Recording the final path lets freeTarget steer later pages of this scan away from it.
    written_.insert(target);
    files_.append(target);
    ++added_;
    return target;
}

void KivScanPages::removeAll()
{
    // Only this call's pages: paths the caller listed before belong to earlier scans.
    for (int i = firstIndex_; i < files_.size(); ++i) {
        if (QFile::exists(files_.at(i)) && !QFile::remove(files_.at(i)))
            KIVCOMM_LOG_ERROR("cannot remove page {}", files_.at(i).toStdString());
    }
}

namespace KivScanResult {

KivMfpGetFileResult *make(int code, const QString &description, const QString &details)
{
    auto *result = new KivMfpGetFileResult(QStringLiteral("{}"));
    result->ErrorCode = code;
    result->Description = description;
    result->ErrorDetails = details;
    return result;
}

KivMfpGetFileResult *limitReached(KivMfpGetFileResult *last)
{
    // With no last reply a fresh result carries the code; either way the caller owns the returned
    // object.
    KivMfpGetFileResult *result = last ? last : make(0, QString(), QString());
    result->ErrorCode = 6;
    result->Description = QStringLiteral("scan no file");
    return result;
}

} // namespace KivScanResult
