#ifndef SEARCHTESTSUPPORT_H
#define SEARCHTESTSUPPORT_H

#include <QByteArray>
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
