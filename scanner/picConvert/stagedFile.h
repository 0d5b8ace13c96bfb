#ifndef STAGEDFILE_H
#define STAGEDFILE_H

// A result file written under a temporary name in its target's folder and
// moved over the target only once complete, so that an existing file of the
// target's name is replaced by a whole result or not at all. The temporary
// file is removed unless committed; while it exists it is in
// hiddenTemporaries' table, so a signal that ends the process removes it too.
//
// The temporary name is ".<target's name>.<pid>-<tag>.part" (or another
// ending the writer needs): a process that was killed leaves its file
// behind, and the next conversion of that target removes those of processes
// that no longer run.

#include "common/hiddenTemporaries.h"

#include <QString>
#include <vector>

class QRegularExpression;

namespace picconv {

class StagedFile
{
public:
    // ending: what the temporary name ends with, for a writer that adds its
    // own extension to the name it is given (".part" + ".pdf").
    explicit StagedFile(const QString &target, const QString &ending = QStringLiteral(".part"));
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;
    StagedFile(StagedFile &&other) noexcept;

    // Creates the empty temporary file; false when the folder takes no new file.
    bool create();
    // Where the writer writes (valid after create()).
    const QString &workPath() const { return temp; }
    const QString &targetPath() const { return target; }
    // Atomically replaces the target by the written file.
    bool commit();
    void discard();
    // errno of the last create() or commit() that failed; 0 when none did.
    int errorCode() const { return error; }

    // Removes the temporaries of `target` that processes which no longer run
    // left (this user's plain files only); the count removed. create() does
    // this first.
    static int removeStaleTemporaries(const QString &target, const QString &ending = QStringLiteral(".part"));
    // The same in `folder` for every name that `names` matches whole; its
    // first group is the id of the process that wrote the file.
    static int removeStaleTemporariesIn(const QString &folder, const QRegularExpression &names);
    // The owner part of every temporary name: "<pid>-<tag>", pid captured.
    static QString ownerPattern();

private:
    // What every temporary name of the target begins with.
    static QString temporaryPrefix(const QString &target);

    QString target;
    QString ending;
    QString temp;
    int error = 0;
    registeredTemporary registered;
};

// Commits every file or none: an older file of a target's name is kept under
// a second name until all results are in place, and put back when one of
// them cannot take its name. False leaves every target as it was.
bool commitAll(std::vector<StagedFile> &files);

} // namespace picconv

#endif // STAGEDFILE_H
