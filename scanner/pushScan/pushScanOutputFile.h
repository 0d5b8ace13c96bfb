#ifndef PUSHSCANOUTPUTFILE_H
#define PUSHSCANOUTPUTFILE_H

#include <QString>

// One new file for a pushed scan, written straight to the system without a
// buffer of its own: a write or close that fails is known at once, and its
// reason is the system's ("No space left on device"), read the moment the
// call fails rather than after some later call. Only a file this object
// created is ever removed.
class pushScanOutputFile
{
public:
    enum class Created { Yes, NameTaken, Failed };

    pushScanOutputFile() = default;
    ~pushScanOutputFile();
    pushScanOutputFile(const pushScanOutputFile &) = delete;
    pushScanOutputFile &operator=(const pushScanOutputFile &) = delete;

    // Creates `path` as a new file; an existing file or link of that name is
    // neither replaced nor followed (NameTaken).
    Created create(const QString &path);
    // Writes all `n` bytes; false with the reason when the system takes
    // fewer.
    bool write(const char *data, qint64 n);
    // Closes the file; false with the reason when the system reports that
    // the data could not be kept.
    bool close();
    // Closes and deletes the file, if this object created one.
    void remove();

    bool isOpen() const { return fd >= 0; }
    QString path() const { return filePath; }
    // The system's reason for the last failure.
    QString errorString() const { return error; }

private:
    void fail(int errorNumber);

    int fd = -1;
    bool created = false;
    QString filePath;
    QString error;
};

#endif // PUSHSCANOUTPUTFILE_H
