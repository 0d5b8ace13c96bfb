#ifndef KIVMFPCOMM_INTERNAL_KIVRECEIVEDFILE_H
#define KIVMFPCOMM_INTERNAL_KIVRECEIVEDFILE_H

#include <QByteArray>
#include <QString>

// A file received from the device, written into the save folder under a
// unique hidden name and moved to its final name only when the transfer is
// complete. A transfer that is abandoned leaves nothing behind. The file is
// created with the usual mode (0666 less the umask), and bytes are gathered
// into large writes, so a file arriving in small parts costs few system calls.
class KivReceivedFile
{
public:
    // A failure of this computer's file system (creating, writing or moving
    // the file) also puts the system's text ("No space left on device") into
    // *systemError when it is given, so that the caller can tell the user the
    // cause rather than blame the device.
    explicit KivReceivedFile(const QString &saveDir, QString *systemError = nullptr);
    ~KivReceivedFile();
    KivReceivedFile(const KivReceivedFile &) = delete;
    KivReceivedFile &operator=(const KivReceivedFile &) = delete;

    bool open();
    bool write(const char *data, qint64 len);
    qint64 size() const { return written_; }
    // Moves the data to saveDir/<plain name>. A file already there is never
    // replaced: the data then takes the first free name with a numeric suffix.
    // Returns the final path, or an empty text (and removes the data) on failure.
    QString commit(const QString &deviceFileName);
    void discard();
    QString errorString() const { return error_; }

    // The part of a device-supplied name after its last "/", or an empty text
    // when what is left cannot be a plain file name in the save folder.
    static QString plainFileName(const QString &deviceFileName);

    // Moves `from` to `to` unless `to` exists. False with errno EEXIST when it does.
    static bool renameNoReplace(const QString &from, const QString &to);

    // Bytes gathered before they are written out.
    static constexpr int WriteBlockBytes = 1 << 20;

private:
    bool flushBlock();
    bool writeOut(const char *data, qint64 len);
    // Records a failed system call: error_ gets `what` with the system's
    // text of `code`, and so does *systemError_ (the text alone).
    void systemFailure(const QString &what, int code);

    QString saveDir_;
    QString tmpPath_;
    int fd_ = -1;
    QByteArray block_;
    qint64 written_ = 0;
    QString error_;
    QString *systemError_;
};

#endif // KIVMFPCOMM_INTERNAL_KIVRECEIVEDFILE_H
