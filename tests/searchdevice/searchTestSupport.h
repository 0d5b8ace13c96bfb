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

// "ping" first on PATH (the fake ping at fakePingExe): logs its arguments and
// answers only the allowed addresses (comma-separated), after sleepMs when
// given. Restores PATH when it goes.
class FakePing
{
public:
    FakePing(const QString &fakePingExe, const QString &allow, int sleepMs = 0);
    ~FakePing();
    bool isValid() const { return valid; }
    // One line per run: its arguments.
    QStringList calls() const;

private:
    QTemporaryDir folder;
    QByteArray oldPath;
    bool valid = false;
};

// A fake USB backend for the probes: what it saw and what it answers.
struct FakeUsb
{
    QStringList names; // device name of every client made
    QList<QStringList> options;
    QStringList openable; // names whose ConnectDevice succeeds
    QString handlePath = QStringLiteral("1a2b&0c3d");
    int disconnects = 0;
    int destroyed = 0;
};

class FakeClient : public usbProbeClient
{
public:
    FakeClient(FakeUsb &usb, const QString &name) : usb(usb), name(name) {}
    ~FakeClient() override { ++usb.destroyed; }
    bool ConnectDevice() override { return usb.openable.contains(name); }
    QString getWinUsbHandlePath() override { return usb.openable.contains(name) ? usb.handlePath : QString(); }
    void Disconect() override { ++usb.disconnects; }

private:
    FakeUsb &usb;
    QString name;
};

// The maker to hand to usbProbe::setClientMaker: fake clients on usb.
usbProbeClientMaker fakeUsbMaker(FakeUsb &usb);

// Runs the event loop in short steps until done() or the time is over.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// Answers every message box that appears with its accepting button and
// keeps "title|text" of each.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer();
    QStringList seen;

private:
    void answer();
    QTimer *poll;
};

#endif // SEARCHTESTSUPPORT_H
