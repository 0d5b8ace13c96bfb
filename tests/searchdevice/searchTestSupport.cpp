/*
 * Implements the test helpers declared in the header. Several objects change the process
 * environment in their constructor and undo the change in their destructor: TMPDIR for
 * TestFolders, PATH and the fake-ping variables for FakePing, the search wait for LongSearchWaits.
 * FakeUsbBackend installs a maker of fake USB clients that record into its FakeUsb. WindowDriver
 * polls the visible top-level windows and hands each one to a step function, with the message-box
 * steps and describeWindow defined here.
 */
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
#include "dialogMessagebox.h"
#include "searchDevice/usbProbe.h"

#include <QKeyEvent>
#include <QTest>

TestFolders::TestFolders()
{
    // Both the flag and the old value are kept, because an unset TMPDIR and an empty one differ;
    // the destructor restores whichever it was.
    hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    oldTmpDir = qgetenv("TMPDIR");
    // Valid only if the temporary root exists and both "app" and "tmp" could be made. TMPDIR is
    // pointed at tmp() either way.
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
        // Gives the owner full rights on every entry so the temporary folder's removal can delete
        // it. Symbolic links are skipped because a permission change would act on their target,
        // which may lie outside the tree.
        if (!QFileInfo(path).isSymLink())
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // True only if the file opened and every byte was written; a short write counts as failure.
    // Truncate drops any older, longer content.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList treeOf(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    // Paths are relative to folder and include subfolders, e.g. "a" and "a/b.txt", before sorting.
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

usbProbeClientMaker fakeUsbMaker(FakeUsb &usb)
{
    // The lambda holds usb by reference, so that FakeUsb must outlive the maker and every
    // FakeClient it makes. Each call records the name and options before the client is made.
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
        // The time is only checked after done() has returned false, so a condition already true
        // returns true even with a zero timeout. The wait can overrun by up to one 20 ms pause.
        if (timer.elapsed() > timeoutMs)
            return false;
        wekCommon::kivSleepMs(20);
    }
    return true;
}

FakePing::FakePing(const QString &allow, int sleepMs)
{
    oldPath = qgetenv("PATH");
    // A link named "ping" in the private folder points at the fake ping program.
    valid = folder.isValid()
            && QFile::link(QStringLiteral(KIV_FAKE_PING_EXE), folder.filePath(QStringLiteral("ping")));
    // Prepended so this "ping" is found before the system one. If the link failed, the lookup
    // falls through to the real ping.
    qputenv("PATH", QFile::encodeName(folder.path()) + ':' + oldPath);
    qputenv("KIV_FAKE_PING_LOG", QFile::encodeName(folder.filePath(QStringLiteral("calls.log"))));
    qputenv("KIV_FAKE_PING_ALLOW", allow.toUtf8());
    if (sleepMs > 0)
        qputenv("KIV_FAKE_PING_SLEEP_MS", QByteArray::number(sleepMs));
}

FakePing::~FakePing()
{
    // PATH gets its old value back, but the three fake-ping variables are simply removed.
    qputenv("PATH", oldPath);
    qunsetenv("KIV_FAKE_PING_LOG");
    qunsetenv("KIV_FAKE_PING_ALLOW");
    qunsetenv("KIV_FAKE_PING_SLEEP_MS");
}

QStringList FakePing::calls() const
{
    // One entry per run, in call order; SkipEmptyParts drops the empty piece after the final
    // newline.
    return QString::fromUtf8(readFile(folder.filePath(QStringLiteral("calls.log")))).split('\n', Qt::SkipEmptyParts);
}

FakeUsbBackend::FakeUsbBackend(const QString &device)
{
    if (!device.isEmpty())
        setDevice(device);
    // Every USB probe client made from here on comes from fakeUsbMaker on this object's usb, until
    // the destructor installs an empty maker.
    usbProbe::setClientMaker(fakeUsbMaker(usb));
}

FakeUsbBackend::~FakeUsbBackend()
{
    usbProbe::setClientMaker({});
}

void FakeUsbBackend::setDevice(const QString &path)
{
    // An empty path turns opensAny off, so only names listed in usb.openable connect.
    usb.opensAny = !path.isEmpty();
    usb.handlePath = path;
}

WindowDriver::WindowDriver(Step s) : step(std::move(s)), poll(new QTimer(this))
{
    connect(poll, &QTimer::timeout, this, &WindowDriver::look);
    // The first look comes one 20 ms tick after construction, not at once.
    poll->start(20);
}

void WindowDriver::look()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // Described before the step runs, because the step may close or delete the window.
        const QString described = describeWindow(window);
        if (step(window)) {
            seen << described;
            // Only one window is acted on per tick.
            return; // acting may open or close windows
        }
    }
}

QString describeWindow(QWidget *window)
{
    if (auto *box = qobject_cast<QMessageBox *>(window))
        return box->windowTitle() + QLatin1Char('|') + box->text();
    if (auto *message = qobject_cast<dialogMessagebox *>(window))
        return message->windowTitle() + QLatin1Char('|') + message->text();
    return window->windowTitle();
}

bool acceptMessageBox(QWidget *window)
{
    auto *box = qobject_cast<QMessageBox *>(window);
    if (!box)
        return false;
    const auto buttons = box->buttons();
    // "First" follows the order in which buttons() lists them. A box without buttons is accepted
    // directly.
    if (!buttons.isEmpty())
        buttons.first()->click();
    else
        box->accept();
    return true;
}

bool escapeMessageBox(QWidget *window)
{
    auto *box = qobject_cast<QMessageBox *>(window);
    if (!box)
        return false;
    // Escape triggers the box's escape button, if it has one.
    QTest::keyClick(box, Qt::Key_Escape);
    return true;
}

LongSearchWaits::LongSearchWaits()
{
    qputenv("KIV_TEST_SEARCH_WAIT_MS", QByteArray::number(kWaitMs));
}

LongSearchWaits::~LongSearchWaits()
{
    qunsetenv("KIV_TEST_SEARCH_WAIT_MS");
}
