#ifndef PROGRAMSANDBOX_H
#define PROGRAMSANDBOX_H

// A private copy of KivScanner and its library in a temporary folder, under a
// file name of its own (so that its single-instance socket meets no other
// run), with its own temporary folder, started headless.
// The program with its debug information is large: by default the sandbox
// lies in the build tree and takes hard links, so that parallel tests do not
// fill a small temporary file system. A sandbox that other users must reach
// lies in the system's temporary folder and holds real copies; one that only
// keeps out of the build tree lies there too, with hard links where the file
// system allows them.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct IniEntry
{
    const char *group;
    const char *key;
    const char *value;
};

struct ProgramRun
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString out;
    QString err;
};

class ProgramSandbox
{
public:
    enum class Placement { BuildTree, SharedTemporaryFolder, TemporaryFolder };
    explicit ProgramSandbox(const QString &tag, Placement placement = Placement::BuildTree);

    bool isValid() const { return valid; }
    QString dir() const { return folder.path(); }
    QString exeName() const { return name; }
    QString exePath() const;
    QString tmpDir() const;
    // Socket file of an instance run by the given user.
    QString socketPath(unsigned uid) const;

    // The entries, completed by the device-search groups the start-up load
    // requires (BroadCast, LinuxUsb) unless the entries give those groups.
    void writeConfig(std::initializer_list<IniEntry> entries) const;
    // Exactly the entries.
    void writeRawConfig(std::initializer_list<IniEntry> entries) const;
    void writeScanSettings() const;

    // answer: "yes" or "no" for every message box; closeAfterMs < 0 keeps the
    // main window open.
    // extraEnv: further "NAME=value" settings.
    QProcessEnvironment environment(const char *answer, int closeAfterMs,
                                    const QStringList &extraEnv = {}) const;
    // Starts the program (optionally through a wrapper such as setpriv).
    std::unique_ptr<QProcess> start(const char *answer, int closeAfterMs,
                                    const QStringList &wrapper = {},
                                    const QStringList &extraEnv = {}) const;
    ProgramRun run(const char *answer, int closeAfterMs, int timeoutMs = 30000,
                   const QStringList &extraEnv = {}) const;

    // Makes the folder usable by another user (program, library, temporary folder).
    bool openToOtherUsers() const;

private:
    QTemporaryDir folder;
    QString name;
    bool valid = false;
};

// Waits, in bounded steps, until the file exists.
bool waitForFile(const QString &path, int timeoutMs);

#endif // PROGRAMSANDBOX_H
