#include "searchTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include "common/wekcommon.h"

TestFolders::TestFolders()
{
    hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    oldTmpDir = qgetenv("TMPDIR");
    valid = rootDir.isValid() && QDir().mkpath(app()) && QDir().mkpath(tmp());
    qputenv("TMPDIR", QFile::encodeName(tmp()));
}

TestFolders::~TestFolders()
{
    if (hadTmpDir)
        qputenv("TMPDIR", oldTmpDir);
    else
        qunsetenv("TMPDIR");
    // Folders a test made unwritable or handed to another user go too.
    QDirIterator it(rootDir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!QFileInfo(path).isSymLink())
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList treeOf(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

FakePing::FakePing(const QString &fakePingExe, const QString &allow, int sleepMs)
{
    oldPath = qgetenv("PATH");
    valid = folder.isValid() && QFile::link(fakePingExe, folder.filePath(QStringLiteral("ping")));
    qputenv("PATH", QFile::encodeName(folder.path()) + ':' + oldPath);
    qputenv("KIV_FAKE_PING_LOG", QFile::encodeName(folder.filePath(QStringLiteral("calls.log"))));
    qputenv("KIV_FAKE_PING_ALLOW", allow.toUtf8());
    if (sleepMs > 0)
        qputenv("KIV_FAKE_PING_SLEEP_MS", QByteArray::number(sleepMs));
}

FakePing::~FakePing()
{
    qputenv("PATH", oldPath);
    qunsetenv("KIV_FAKE_PING_LOG");
    qunsetenv("KIV_FAKE_PING_ALLOW");
    qunsetenv("KIV_FAKE_PING_SLEEP_MS");
}

QStringList FakePing::calls() const
{
    return QString::fromUtf8(readFile(folder.filePath(QStringLiteral("calls.log")))).split('\n', Qt::SkipEmptyParts);
}

usbProbeClientMaker fakeUsbMaker(FakeUsb &usb)
{
    return [&usb](const QString &name, const QStringList &options) -> std::unique_ptr<usbProbeClient> {
        usb.names << name;
        usb.options << options;
        return std::make_unique<FakeClient>(usb, name);
    };
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        wekCommon::kivSleepMs(20);
    }
    return true;
}

BoxAnswerer::BoxAnswerer() : poll(new QTimer(this))
{
    connect(poll, &QTimer::timeout, this, &BoxAnswerer::answer);
    poll->start(20);
}

void BoxAnswerer::answer()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            continue;
        seen << box->windowTitle() + QLatin1Char('|') + box->text();
        const auto buttons = box->buttons();
        if (!buttons.isEmpty())
            buttons.first()->click();
        else
            box->accept();
        return;
    }
}
