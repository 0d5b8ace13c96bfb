#ifndef SUPPORT_SCRATCHMOUNT_H
#define SUPPORT_SCRATCHMOUNT_H

// A folder on a small file system of its own (tmpfs), for tests of a full
// disk or a read-only folder, which a plain folder cannot show to a process
// that runs as root. The file system lives in a mount namespace of a helper
// process (unshare, then nsenter to mount), so nothing outside sees it and it
// goes with the helper, even when a test dies; this process and its children
// reach it through the helper's /proc entry. Where namespaces are not
// allowed, root mounts it directly and unmounts it at the end.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class ScratchMount
{
public:
    enum class Access { Writable, ReadOnly };

    // A folder that refuses files, and the system's words for why.
    struct Fault
    {
        const char *name;
        Access access;
        qint64 leaveBytes; // filled up but for about this many; < 0: left empty
        const char *reason;
    };
    // A full 20 MiB file system (all but 64 KiB taken) and a read-only one.
    static const Fault kFaults[2];

    explicit ScratchMount(int sizeMiB = 20, Access access = Access::Writable);
    // A 20 MiB folder with the fault; not ready when it cannot be made.
    explicit ScratchMount(const Fault &fault);
    ~ScratchMount();
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    bool isReady() const { return !folder.isEmpty(); }
    // Why there is no such folder here, when there is none.
    QString whyNot() const { return why; }
    // The folder, as this process and its children reach it.
    QString path() const { return folder; }
    // Fills the file system up, then frees about `leaveBytes`; false when it
    // could not be filled.
    bool fill(qint64 leaveBytes) const;

private:
    bool mountInNamespace(const QString &options);
    bool mountDirectly(const QString &options);

    QTemporaryDir mountPoint;
    std::unique_ptr<QProcess> holder; // keeps the namespace alive
    bool mountedDirectly = false;
    QString folder;
    QString why;
};

#endif // SUPPORT_SCRATCHMOUNT_H
