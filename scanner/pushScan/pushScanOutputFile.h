#ifndef PUSHSCANOUTPUTFILE_H
#define PUSHSCANOUTPUTFILE_H

#include "common/hiddenTemporaries.h"

#include <QString>

// One pushed file on its way into the output folder. It is written under a
// hidden temporary name in that folder and takes its page name only once it
// is complete, in one step that replaces nothing: a push cut short (a lost
// connection, a crash, a power cut) never leaves a partial file that looks
// like a page. It is written straight to the system without a buffer of its
// own, so a write or close that fails is known at once, with the system's
// reason ("No space left on device") read the moment the call fails. Only a
// file this object created is ever removed, or one whose process has ended
// (removeOrphans). The temporary file is in hiddenTemporaries' table until
// it is named or removed.
class pushScanOutputFile
{
public:
    enum class Named { Yes, NameTaken, Failed };

    // Temporary names start with this; the dot hides them.
    static const QString kTemporaryPrefix;

    // Removes from `folder` the temporary files that pushes cut short by the
    // end of their process left (a host killed or out of power mid-push):
    // regular files of this user, named exactly as this class names them,
    // whose process id no running process has and that no process holds
    // locked (each is locked while it is written). Nothing else: no other
    // name, no link (nor what it points to), nothing below the folder.
    // Returns how many were removed.
    static int removeOrphans(const QString &folder);

    pushScanOutputFile() = default;
    ~pushScanOutputFile(); // removes a file never named
    pushScanOutputFile(const pushScanOutputFile &) = delete;
    pushScanOutputFile &operator=(const pushScanOutputFile &) = delete;

    // Creates a new hidden file in `folder`; false with the reason when
    // none can be created there.
    bool createTemporary(const QString &folder);
    // Writes all `n` bytes; false with the reason when the system takes
    // fewer.
    bool write(const char *data, qint64 n);
    // Makes the data durable and closes the file; false with the reason
    // when the system reports that it could not be kept.
    bool close();
    // Gives the closed file the name `path` in the same folder. An existing
    // file or link of that name is neither replaced nor followed (NameTaken).
    Named publish(const QString &path);
    // Closes and deletes the temporary file, if this object created one and
    // it has not been named yet.
    void remove();

    bool isOpen() const { return fd >= 0; }
    // The temporary file until it is named, then its name.
    QString path() const { return filePath; }
    // The system's reason for the last failure.
    QString errorString() const { return error; }

private:
    void fail(int errorNumber);

    int fd = -1;
    qint64 size = 0;         // bytes written
    qint64 handedToDisk = 0; // of those, bytes whose writing out has begun
    bool temporary = false;
    QString filePath;
    QString error;
    registeredTemporary registered;
};

#endif // PUSHSCANOUTPUTFILE_H
