/*
 * Makes a small tmpfs for a test, first inside a new user and mount namespace held open by a
 * sleeping helper process, and, when that fails and the process is root, directly on the temporary
 * folder. Each failure leaves its text in why and folder empty, which isReady reports. The Fault
 * constructor builds on the size constructor, then fills the file system until only the fault's
 * leeway is left. The destructor kills the helper, so the namespace and its mount go with it, or
 * lazily unmounts a direct mount.
 */
#include "scratchMount.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <unistd.h>

namespace {
// Bounds each wait for a helper program, and the wait for it to end after a kill.
constexpr int kWaitMs = 10000;

// Runs a program to its end; true when it exits with 0.
bool run(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A hung program is killed and reaped before returning, so no QProcess is destroyed while it
    // runs.
    if (!p.waitForFinished(kWaitMs)) {
        p.kill();
        p.waitForFinished(kWaitMs);
        *error = program + QStringLiteral(" did not finish");
        return false;
    }
    // Channels are merged, so the error text holds whatever the program printed on either stream.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}
} // namespace

ScratchMount::ScratchMount(int sizeMiB, Access access)
{
    if (!mountPoint.isValid()) {
        why = QStringLiteral("no temporary folder to mount on");
        return;
    }
    QString options = QStringLiteral("size=%1m").arg(sizeMiB);
    if (access == Access::ReadOnly)
        options += QStringLiteral(",ro");
    if (mountInNamespace(options))
        return;
    // Kept because mountDirectly overwrites why; when both fail as root, the message joins both
    // reasons.
    const QString namespaceWhy = why;
    if (geteuid() == 0 && mountDirectly(options))
        return;
    why = QStringLiteral("no tmpfs can be mounted here: %1%2")
              .arg(namespaceWhy, geteuid() == 0 ? QStringLiteral("; as root: ") + why : QString());
}

const ScratchMount::Fault ScratchMount::kFaults[2] = {
    {"full", Access::Writable, 64 * 1024, "No space left on device"},
    {"read-only", Access::ReadOnly, -1, "Read-only file system"},
};

ScratchMount::ScratchMount(const Fault &fault) : ScratchMount(20, fault.access)
{
    // A failed fill clears folder, so isReady turns false instead of offering a file system with
    // the wrong room.
    if (isReady() && fault.leaveBytes >= 0 && !fill(fault.leaveBytes)) {
        why = QStringLiteral("the file system could not be filled");
        folder.clear();
    }
}

ScratchMount::~ScratchMount()
{
    if (holder) {
        holder->kill();
        holder->waitForFinished(kWaitMs);
    }
    // -l detaches the mount even while files in it are open; the error is ignored here.
    if (mountedDirectly) {
        QString error;
        run(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint.path()}, &error);
    }
}

bool ScratchMount::mountInNamespace(const QString &options)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const QString nsenter = QStandardPaths::findExecutable(QStringLiteral("nsenter"));
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    if (unshare.isEmpty() || nsenter.isEmpty() || sleep.isEmpty()) {
        why = QStringLiteral("unshare, nsenter or sleep is missing");
        return false;
    }
    holder = std::make_unique<QProcess>();
    holder->setProcessChannelMode(QProcess::MergedChannels);
    // unshare runs sleep in the same process, so its id is the namespace's.
    holder->start(unshare, {QStringLiteral("--map-root-user"), QStringLiteral("--mount"), sleep,
                            QStringLiteral("3600")});
    if (!holder->waitForStarted(kWaitMs)) {
        why = QStringLiteral("unshare did not start");
        holder.reset();
        return false;
    }
    const QString pid = QString::number(holder->processId());
    // The namespace exists once unshare has become sleep; until then
    // nsenter fails, so it is tried a few times.
    QString error;
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (holder->state() != QProcess::Running) {
            why = QStringLiteral("unshare: ") + QString::fromLocal8Bit(holder->readAll()).trimmed();
            holder.reset();
            return false;
        }
        // A failed try waits up to 20 ms below, so 50 tries bound the wait at about one second
        // plus each nsenter's own run time.
        if (run(nsenter,
                {QStringLiteral("--target"), pid, QStringLiteral("--user"), QStringLiteral("--mount"),
                 QStringLiteral("--preserve-credentials"), QStringLiteral("mount"), QStringLiteral("-t"),
                 QStringLiteral("tmpfs"), QStringLiteral("-o"), options, QStringLiteral("tmpfs"), mountPoint.path()},
                &error)) {
            // Only the helper's namespace sees the mount; its /proc root shows that view, e.g.
            // /proc/1234/root/tmp/abc for pid 1234.
            folder = QStringLiteral("/proc/%1/root%2").arg(pid, mountPoint.path());
            return true;
        }
        holder->waitForFinished(20);
    }
    why = error;
    holder->kill();
    holder->waitForFinished(kWaitMs);
    holder.reset();
    return false;
}

bool ScratchMount::mountDirectly(const QString &options)
{
    QString error;
    if (!run(QStringLiteral("mount"),
             {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options, QStringLiteral("tmpfs"),
              mountPoint.path()},
             &error)) {
        why = error;
        return false;
    }
    mountedDirectly = true;
    folder = mountPoint.path();
    return true;
}

bool ScratchMount::fill(qint64 leaveBytes) const
{
    if (!isReady())
        return false;
    QFile filler(QDir(folder).filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Full to the last byte, in ever smaller blocks, then room made again.
    const QByteArray block(1 << 20, '\x5a');
    // Block sizes halve from 1 MiB down to 1 byte; each size is written until a write falls short,
    // so the last gaps fill too.
    for (qint64 size = block.size(); size > 0; size /= 2) {
        while (filler.write(block.constData(), size) == size) {
        }
    }
    const qint64 full = filler.size();
    // Shrinking the filler by leaveBytes frees that room; when the disk took no more than
    // leaveBytes, this returns false.
    return full > leaveBytes && filler.resize(full - leaveBytes);
}
