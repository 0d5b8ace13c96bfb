// Runs one main-window scan into a 20 MB tmpfs that this helper mounts on
// FOLDER inside a mount namespace of the test's own, made full or read-only
// first, and prints what the user was shown and what the folder holds after.
// It refuses to mount anything unless it runs in a mount namespace other than
// its parent's and the system's, so the real file system is never touched.
//
// Usage: kiv_full_disk_scan FOLDER full|readonly   (run through "unshare -rm")
// Output: "ready", then one "box <title>|<text>" line per message box (a line
// break in the text written as "\n") and
// one "entry <name>" line per entry left in the folder.
// Exit codes: 0 done, 2 usage, 3 not isolated, 4 mount failed, 5 not filled,
// 6 window or device failed.
#include "libraryLog.h"
#include "scanWindowFixture.h"

#include "common/wekcommon.h"
#include "protocol/devicePort.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
constexpr qint64 kFillChunkBytes = 1 << 20;
constexpr int kMaxFillWrites = 4096;
const char kTmpfsOptions[] = "size=20m,mode=0755";

QByteArray mountNamespaceOf(const QString &process)
{
    char link[256] = {};
    const ssize_t n = ::readlink(QFile::encodeName(QStringLiteral("/proc/%1/ns/mnt").arg(process)).constData(), link,
                                 sizeof link - 1);
    return n > 0 ? QByteArray(link, int(n)) : QByteArray();
}

// In a mount namespace of its own: not the system's, not the parent's. A
// namespace that cannot be read belongs to another user namespace.
bool isolated()
{
    const QByteArray own = mountNamespaceOf(QStringLiteral("self"));
    if (own.isEmpty())
        return false;
    for (const QString &other : {QStringLiteral("1"), QString::number(::getppid())}) {
        if (mountNamespaceOf(other) == own)
            return false;
    }
    return true;
}

// Writes until the file system refuses for lack of space (bounded).
bool fill(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray chunk(kFillChunkBytes, 'f');
    qint64 size = kFillChunkBytes;
    bool full = false;
    for (int i = 0; i < kMaxFillWrites && !full; ++i) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(size));
        if (n < 0 && errno == ENOSPC) {
            // Room for less than a chunk may be left: go on in smaller steps.
            if (size == 1)
                full = true;
            size = qMax<qint64>(1, size / 16);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    ::close(fd);
    return full;
}

bool prepare(const QString &folder, const QString &mode)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, kTmpfsOptions) != 0)
        return false;
    if (mode == QLatin1String("full"))
        return fill(folder);
    return ::mount("tmpfs", path.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   kTmpfsOptions) == 0;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("KIV_TEST_DISCOVERY_TARGETS"))
        qputenv("KIV_TEST_DISCOVERY_TARGETS", "127.0.0.1:9");
    QApplication app(argc, argv);
    if (argc != 3 || (qstrcmp(argv[2], "full") != 0 && qstrcmp(argv[2], "readonly") != 0))
        return 2;
    if (!isolated()) {
        std::puts("not isolated");
        return 3;
    }
    const QString folder = QFile::decodeName(argv[1]);
    const QString mode = QString::fromLatin1(argv[2]);
    if (!QFileInfo(folder).isDir())
        return 4;
    if (!prepare(folder, mode)) {
        std::printf("not prepared: %s\n", std::strerror(errno));
        return mode == QLatin1String("full") ? 5 : 4;
    }
    std::puts("ready");
    std::fflush(stdout);

    // The library's log goes into a folder of the helper's own, not beside
    // it in the build tree.
    const QTemporaryDir logs;
    keepLibraryLogIn(logs.path());
    kivsim::SimDevice device;
    if (!device.start())
        return 6;
    kivDevicePort::setLoopbackOverride(device.port());
    device.setScanScript(ScanWindowFixture::jpegScript(2));
    const WindowSetup setup = ScanWindowFixture::windowSetup();
    wekCommon::setDeviceInfo(setup.deviceInfo);
    wekCommon::setIsIDScan(QStringLiteral("no"));

    QStringList seen;
    {
        BoxAnswerer boxes;
        WindowMaker maker;
        bool ok = false;
        std::unique_ptr<MainWindow> window = maker.make(setup, &ok);
        if (!ok)
            return 6;
        MainWindowScanTestAccess::outPutPath(*window) = folder;
        ScanWindowFixture::plainJpegRecord(MainWindowScanTestAccess::record(*window));
        MainWindowScanTestAccess::clickScan(*window);
        window->close();
        seen = boxes.seen;
    }
    // One line a box: a line break in its text is written as "\n".
    for (const QString &box : seen)
        std::printf("box %s\n", QString(box).replace(QLatin1Char('\n'), QStringLiteral("\\n")).toUtf8().constData());
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries)
        std::printf("entry %s\n", entry.toUtf8().constData());
    std::fflush(stdout);
    kivDevicePort::setLoopbackOverride(0);
    return 0;
}
