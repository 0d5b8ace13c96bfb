#ifndef SEARCHTESTSUPPORT_H
#define SEARCHTESTSUPPORT_H

#include "searchDevice/usbProbe.h"

#include <QByteArray>
#include <QList>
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

// While it lives, the search's own timers (the end of the discovery, the
// start-up search's look at its state) run a minute: a search that ends well
// before that was ended by what the test did, on however busy a machine.
class LongSearchWaits
{
public:
    static constexpr int kWaitMs = 60000;
    LongSearchWaits();
    ~LongSearchWaits();
    LongSearchWaits(const LongSearchWaits &) = delete;
    LongSearchWaits &operator=(const LongSearchWaits &) = delete;
};

bool writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
// Names of every entry below folder (relative paths), sorted.
QStringList treeOf(const QString &folder);

// A fake USB backend for the probes: what it saw and what it answers.
struct FakeUsb
{
    QStringList names; // device name of every client made
    QList<QStringList> options;
    QStringList openable; // names whose ConnectDevice succeeds
    bool opensAny = false; // every name's ConnectDevice succeeds
    QString handlePath = QStringLiteral("1a2b&0c3d");
    bool opens(const QString &name) const { return opensAny || openable.contains(name); }
    int disconnects = 0;
    int destroyed = 0;
};

class FakeClient : public usbProbeClient
{
public:
    FakeClient(FakeUsb &usb, const QString &name) : usb(usb), name(name) {}
    ~FakeClient() override { ++usb.destroyed; }
    bool ConnectDevice() override { return usb.opens(name); }
    QString getWinUsbHandlePath() override { return usb.opens(name) ? usb.handlePath : QString(); }
    void Disconect() override { ++usb.disconnects; }

private:
    FakeUsb &usb;
    QString name;
};

// The maker to hand to usbProbe::setClientMaker: fake clients on usb.
usbProbeClientMaker fakeUsbMaker(FakeUsb &usb);

// Runs the event loop in short steps until done() or the time is over.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// "ping" first on PATH while the object lives: the fake ping logs its
// arguments and answers only the allowed addresses (comma-separated), after
// sleepMs when given.
class FakePing
{
public:
    explicit FakePing(const QString &allow, int sleepMs = 0);
    ~FakePing();
    bool isValid() const { return valid; }
    // "-c 2 ADDRESS" per run, in order.
    QStringList calls() const;

private:
    QTemporaryDir folder;
    QByteArray oldPath;
    bool valid = false;
};

// fakeUsbMaker(usb) in place of the USB probes' device client while the
// object lives.
class FakeUsbBackend
{
public:
    // With a device: see setDevice().
    explicit FakeUsbBackend(const QString &device = QString());
    ~FakeUsbBackend();
    // Every client opens and reports path as its ids; an empty path: none
    // opens unless its name is in usb.openable.
    void setDevice(const QString &path);
    int clientsMade() const { return usb.names.size(); }

    FakeUsb usb;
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
