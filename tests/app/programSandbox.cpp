/*
 * Builds a throw-away folder holding a hard-linked or copied KivScanner executable and its
 * communication library under a name unique in this process, then starts the program there with a
 * controlled environment. The constructor sets valid only when every file and the tmp folder are
 * in place. Callers write the configuration files, then start or run the process with dir() as
 * working directory. openToOtherUsers widens permissions so another user can run it, and
 * waitForFile polls for a path.
 */
#include "programSandbox.h"

#include "../support/offscreenLeakCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// With the pid this keeps each executable name distinct: pid 4321, third sandbox, tag Ofd gives
// KivScannerT4321x2Ofd.
std::atomic<int> sandboxCount{0};

// What the start-up load needs to go on: probe texts, known names, a USB
// vendor id and one product entry.
const IniEntry kSearchFixture[] = {
    {"BroadCast", "QueryRequest", "KIVSCAN_QUERY%"},
    {"BroadCast", "QueryReponsePre", "Quelmar%"},
    {"LinuxUsb", "Vid", "2E8A"},
    {"LinuxUsb", "Pids", "7701&R7700%7708&R7730D%"},
};

// A group header is written each time the group differs from the previous entry, so entries of one
// group must be adjacent to share a header.
template <typename Entries>
QString iniText(const Entries &entries)
{
    QString text;
    QString group;
    for (const IniEntry &e : entries) {
        if (group != QLatin1String(e.group)) {
            group = QString::fromLatin1(e.group);
            text += QStringLiteral("\n[%1]\n").arg(group);
        }
        text += QStringLiteral("%1=%2\n").arg(QString::fromLatin1(e.key), QString::fromUtf8(e.value));
    }
    return text;
}

// A hard link where the file system allows it, a copy otherwise.
bool placeFile(const QString &source, const QString &target, bool copyOnly)
{
    // When the link fails, for example across file systems, a copy is made instead.
    if (!copyOnly
        && ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    return QFile::copy(source, target);
}

QString sandboxTemplate(ProgramSandbox::Placement placement)
{
    // BuildTree puts sandboxes in test-sandboxes beside the executable's folder; other placements
    // go under the system temporary folder.
    if (placement != ProgramSandbox::Placement::BuildTree)
        return QDir::tempPath() + QStringLiteral("/kivsandbox-XXXXXX");
    const QString root = QFileInfo(QStringLiteral(KIV_SCANNER_EXE)).absolutePath()
                         + QStringLiteral("/../test-sandboxes");
    QDir().mkpath(root);
    return QDir::cleanPath(root) + QStringLiteral("/kivsandbox-XXXXXX");
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
} // namespace

ProgramSandbox::ProgramSandbox(const QString &tag, Placement placement)
    : folder(sandboxTemplate(placement))
{
    // The shared temporary folder always gets copies, never hard links.
    const bool copyOnly = placement == Placement::SharedTemporaryFolder;
    name = QStringLiteral("KivScannerT%1x%2%3")
               .arg(QCoreApplication::applicationPid())
               .arg(sandboxCount.fetch_add(1))
               .arg(tag);
    if (!folder.isValid())
        return;
    // The chain stops at the first failure, leaving valid false.
    valid = placeFile(QStringLiteral(KIV_SCANNER_EXE), exePath(), copyOnly)
            && placeFile(QStringLiteral(KIV_MFPCOMM_LIB),
                         folder.filePath(QStringLiteral(KIV_MFPCOMM_SONAME)), copyOnly)
            && QDir().mkpath(tmpDir())
            // The program runs on the offscreen platform.
            && writeFile(folder.filePath(QStringLiteral("lsan-qt.supp")), kOffscreenLeakSuppressions);
}

QString ProgramSandbox::exePath() const
{
    return folder.filePath(name);
}

QString ProgramSandbox::tmpDir() const
{
    return folder.filePath(QStringLiteral("tmp"));
}

QString ProgramSandbox::socketPath(unsigned uid) const
{
    return QStringLiteral("%1/%2-%3").arg(tmpDir(), name).arg(uid);
}

void ProgramSandbox::writeConfig(std::initializer_list<IniEntry> entries) const
{
    std::vector<IniEntry> all(entries);
    // A fixture entry is added only when the caller gave no entry of its group, so any caller
    // entry in BroadCast replaces both BroadCast fixtures.
    for (const IniEntry &fixture : kSearchFixture) {
        const bool given = std::any_of(entries.begin(), entries.end(),
                                       [&](const IniEntry &e) { return qstrcmp(e.group, fixture.group) == 0; });
        if (!given)
            all.push_back(fixture);
    }
    writeFile(folder.filePath(QStringLiteral("kivScanConfig.ini")), iniText(all).toUtf8());
}

void ProgramSandbox::writeRawConfig(std::initializer_list<IniEntry> entries) const
{
    writeFile(folder.filePath(QStringLiteral("kivScanConfig.ini")), iniText(entries).toUtf8());
}

void ProgramSandbox::writeScanSettings() const
{
    writeFile(folder.filePath(QStringLiteral("kivScanSetDefault.ini")),
              "[kivScanSet]\nColorMode=auto\nResolution=300\nFileFormat=pdf\n");
}

QProcessEnvironment ProgramSandbox::environment(const char *answer, int closeAfterMs,
                                                const QStringList &extraEnv) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), tmpDir());
    env.insert(QStringLiteral("KIV_TEST_AUTO_ANSWER"), QString::fromLatin1(answer));
    // The system locale decides the language of some texts: none unless asked.
    for (const QString &key : env.keys()) {
        // Locale variables inherited from the test's environment are removed.
        if (key == QLatin1String("LANG") || key == QLatin1String("LANGUAGE")
            || key.startsWith(QLatin1String("LC_")))
            env.remove(key);
    }
    // A negative closeAfterMs removes any inherited close switch, so the program never closes
    // itself.
    if (closeAfterMs >= 0)
        env.insert(QStringLiteral("KIV_TEST_CLOSE_AFTER_MS"), QString::number(closeAfterMs));
    else
        env.remove(QStringLiteral("KIV_TEST_CLOSE_AFTER_MS"));
    // An LSAN_OPTIONS already set is kept as it is.
    if (!env.contains(QStringLiteral("LSAN_OPTIONS")))
        env.insert(QStringLiteral("LSAN_OPTIONS"),
                   QStringLiteral("suppressions=%1:%2")
                       .arg(folder.filePath(QStringLiteral("lsan-qt.supp")),
                            QLatin1String(kOffscreenLeakOptions)));
    // Applied last, so these override everything above; each item splits at its first '=', so
    // A=b=c sets A to b=c.
    for (const QString &setting : extraEnv)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    return env;
}

std::unique_ptr<QProcess> ProgramSandbox::start(const char *answer, int closeAfterMs,
                                                const QStringList &wrapper,
                                                const QStringList &extraEnv) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment(answer, closeAfterMs, extraEnv));
    process->setWorkingDirectory(dir());
    if (wrapper.isEmpty()) {
        process->start(exePath(), QStringList());
    } else {
        // The wrapper's first item is the program run; the executable follows its other arguments.
        process->start(wrapper.first(), wrapper.mid(1) + QStringList{exePath()});
    }
    process->waitForStarted(10000);
    return process;
}

ProgramRun ProgramSandbox::run(const char *answer, int closeAfterMs, int timeoutMs,
                               const QStringList &extraEnv) const
{
    std::unique_ptr<QProcess> process = start(answer, closeAfterMs, {}, extraEnv);
    ProgramRun result;
    // A run past timeoutMs is killed, given 5 s to finish and reported as not finished.
    result.finished = process->waitForFinished(timeoutMs);
    if (!result.finished) {
        process->kill();
        process->waitForFinished(5000);
    }
    result.status = process->exitStatus();
    result.code = process->exitCode();
    result.out = QString::fromUtf8(process->readAllStandardOutput());
    result.err = QString::fromUtf8(process->readAllStandardError());
    return result;
}

bool ProgramSandbox::openToOtherUsers() const
{
    const auto readExec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // Owner gets read, write and execute, group and others read and execute, on the folder, the
    // executable and every file in it.
    bool ok = QFile::setPermissions(dir(), readExec) && QFile::setPermissions(exePath(), readExec);
    for (const QString &file : QDir(dir()).entryList(QDir::Files))
        ok = ok && QFile::setPermissions(folder.filePath(file), readExec);
    // The shared temporary folder, like /tmp: everyone writes, only owners delete.
    ok = ok && QFile::setPermissions(tmpDir(), readExec | QFile::WriteGroup | QFile::WriteOther);
    // Mode 01777 adds the sticky bit, which QFile permissions cannot express.
    return ok && QFile(tmpDir()).exists()
           && ::chmod(QFile::encodeName(tmpDir()).constData(), 01777) == 0;
}

bool waitForFile(const QString &path, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 50 ms, blocking the calling thread; true at once when the path already exists.
    while (!QFileInfo::exists(path)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}
