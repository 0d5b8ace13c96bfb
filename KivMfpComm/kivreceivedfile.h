#ifndef KIVRECEIVEDFILE_H
#define KIVRECEIVEDFILE_H

#include <QString>
#include <memory>

class QTemporaryFile;

// A file received from the device, written into the save folder under a
// unique temporary name and moved to its final name only when the transfer is
// complete. A transfer that is abandoned leaves nothing behind.
class KivReceivedFile
{
public:
    explicit KivReceivedFile(const QString &saveDir);
    ~KivReceivedFile();
    KivReceivedFile(const KivReceivedFile &) = delete;
    KivReceivedFile &operator=(const KivReceivedFile &) = delete;

    bool open();
    bool write(const char *data, qint64 len);
    qint64 size() const { return written_; }
    // Moves the data to saveDir/<plain name>, replacing a file of that name.
    // Returns the final path, or an empty text (and removes the data) on failure.
    QString commit(const QString &deviceFileName);
    void discard();
    QString errorString() const { return error_; }

    // The part of a device-supplied name after its last "/", or an empty text
    // when what is left cannot be a plain file name in the save folder.
    static QString plainFileName(const QString &deviceFileName);

private:
    QString saveDir_;
    std::unique_ptr<QTemporaryFile> tmp_;
    qint64 written_ = 0;
    QString error_;
};

#endif // KIVRECEIVEDFILE_H
