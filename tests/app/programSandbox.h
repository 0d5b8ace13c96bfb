#ifndef PROGRAMSANDBOX_H
#define PROGRAMSANDBOX_H

// A private copy of KivScanner and its library in a folder of the system's
// temporary folder, under a file name of its own (so that its
// single-instance socket meets no other run), with its own temporary folder,
// started headless. What the program writes beside itself (configuration,
// logs) stays in that folder, never in the build tree. By default the
// sandbox takes hard links where the temporary folder shares the build's file
// system (copies otherwise); a sandbox that other users must reach holds real
// copies.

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
    enum class Placement { Private, SharedTemporaryFolder };
    explicit ProgramSandbox(const QString &tag, Placement placement = Placement::Private);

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
