#ifndef SEARCHTESTSUPPORT_H
#define SEARCHTESTSUPPORT_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class QTimer;
class QWidget;

// A test's own folders: "app" (the application folder of the load) and
// "tmp", which TMPDIR names while the object lives.
class TestFolders
{
public:
    TestFolders();
    ~TestFolders();
    bool isValid() const { return valid; }
    QString root() const { return rootDir.path(); }
    QString app() const { return rootDir.filePath(QStringLiteral("app")); }
    QString tmp() const { return rootDir.filePath(QStringLiteral("tmp")); }
    QString scan() const { return tmp() + QStringLiteral("/scan"); }

private:
    QTemporaryDir rootDir;
    QByteArray oldTmpDir;
    bool hadTmpDir = false;
    bool valid = false;
};

bool writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
// Names of every entry below folder (relative paths), sorted.
QStringList treeOf(const QString &folder);

// Runs the event loop in short steps until done() or the time is over.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// "ping" first on PATH while the object lives: the fake ping logs its
// arguments and answers only the allowed addresses (comma-separated), after
// delayMs.
class FakePing
{
public:
    explicit FakePing(const QString &allow, int delayMs = 0);
    ~FakePing();
    bool isValid() const { return valid; }
    // "-c 2 ADDRESS" per run, in order.
    QStringList calls() const;

private:
    QTemporaryDir folder;
    QByteArray oldPath;
    bool valid = false;
};

// The USB probes' device client replaced by a fake while the object lives:
// ConnectDevice succeeds when a handle path is set, and the client reports
// that path.
class FakeUsbBackend
{
public:
    explicit FakeUsbBackend(const QString &handlePath = QString());
    ~FakeUsbBackend();
    void setHandlePath(const QString &path) { handle = path; }
    int clientsMade() const { return made; }

private:
    QString handle;
    int made = 0;
};

// Looks at the top-level windows every 20 ms and hands each visible one to
// the step (message boxes, message windows, the device list...), which acts
// on it and returns true when it did something; the window is then recorded
// in seen as describeWindow() gives it.
class WindowDriver : public QObject
{
public:
    using Step = std::function<bool(QWidget *window)>;
    explicit WindowDriver(Step step);
    QStringList seen;

private:
    void look();
    Step step;
    QTimer *poll;
};

// Steps for the driver.
// Clicks the first button of any message box.
bool acceptMessageBox(QWidget *window);
// Presses Escape on any message box.
bool escapeMessageBox(QWidget *window);
// "title|text" of a message box or message window, the title of others.
QString describeWindow(QWidget *window);

// Answers every message box that appears with its first button.
class BoxAnswerer : public WindowDriver
{
public:
    BoxAnswerer() : WindowDriver(acceptMessageBox) {}
};

#endif // SEARCHTESTSUPPORT_H
