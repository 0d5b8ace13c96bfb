// The "write File" notice of the PDF writers: a modal box on the UI thread;
// from another thread queued to the UI thread while the writer returns.
#include "convertFixtures.h"
#include "picConvert/tiffCovert.h"
#include "picConvert/writeFailNotice.h"
#include "common/wekcommon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace fixtures;

namespace {
// One box noted by BoxWatcher: its title, its text, and whether the box object belongs to the UI
// thread.
struct SeenBox
{
    QString title;
    QString text;
    bool onUiThread = false;
};

// Closes every message box that appears and notes what it said.
class BoxWatcher
{
public:
    BoxWatcher()
    {
        // The timer lives on the thread that builds the watcher. A modal box's exec runs a nested
        // event loop on that thread, which still delivers these timeouts, so the box gets closed
        // and the writer can return.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                // A clicked box may linger hidden until deleted, so hidden boxes are skipped
                // rather than noted twice.
                if (!box || !box->isVisible())
                    continue;
                seen.append({box->windowTitle(), box->text(), box->thread() == qApp->thread()});
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer.start(20);
    }

    QVector<SeenBox> seen;

private:
    QTimer timer;
};

// Runs the event loop for about ms milliseconds, up to 20 ms per pass, so queued calls and the
// watcher's timeouts are delivered.
void processEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
} // namespace

class WriteNotice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // English is set so that title and text match expectedText.
        wekCommon::setLanguageShow(QStringLiteral("english"));
        jpegs = {writeJpeg(dir.filePath("p1.jpg"), QSize(40, 50), Qt::red),
                 writeJpeg(dir.filePath("p2.jpg"), QSize(40, 50), Qt::blue)};
    }

    // A folder in the target's place: nobody, root included, opens it as a file.
    void blockTarget() { ASSERT_TRUE(QDir(dir.path()).mkdir("p1.pdf")); }

    // The target and the system's words for why it could not be taken.
    QString expectedText(int cause = EISDIR) const
    {
        // The notice names p1.pdf, the target derived from the first picture, followed by
        // strerror's words for the cause in parentheses.
        return QStringLiteral("Cannot open file:\n") + dir.filePath("p1.pdf") + QStringLiteral("\n(")
               + QString::fromLocal8Bit(std::strerror(cause)) + QLatin1Char(')');
    }

    QTemporaryDir dir;
    QVector<QString> jpegs;
};

TEST_F(WriteNotice, ModalBoxOnTheUiThread)
{
    blockTarget();
    BoxWatcher watcher;
    tiffCovert converter(nullptr);
    QString dst;
    // The output path is left empty and the page size is "a4"; the write fails because p1.pdf is a
    // folder.
    EXPECT_FALSE(converter.picToPdf(jpegs, dst, "a4"));
    // The box was shown and closed before the writer returned.
    ASSERT_EQ(watcher.seen.size(), 1);
    EXPECT_EQ(watcher.seen[0].title, "write File");
    EXPECT_EQ(watcher.seen[0].text, expectedText());
    // Apart from the blocking folder, the failed write leaves no file behind.
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"p1.jpg", "p1.pdf", "p2.jpg"}));

    // picToPdfScale meets the same blocked target and shows its own box.
    EXPECT_FALSE(converter.picToPdfScale(jpegs, dst, 2, "a4"));
    EXPECT_EQ(watcher.seen.size(), 2);
}

TEST_F(WriteNotice, ReadOnlyFolderShowsOneBox)
{
    // Root ignores the permission bits, so the write would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; kiv-convert's test covers this as another user";
    // Owner read and execute only: no file can be created, so opening the target fails with
    // EACCES.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    BoxWatcher watcher;
    tiffCovert converter(nullptr);
    QString dst;
    EXPECT_FALSE(converter.picToPdf(jpegs, dst, "a4"));
    // Write permission is restored before any ASSERT can return early, so QTemporaryDir can still
    // remove the folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(watcher.seen.size(), 1);
    EXPECT_EQ(watcher.seen[0].text, expectedText(EACCES));
}

TEST_F(WriteNotice, FromAWorkerTheWriterReturnsAtOnceAndTheBoxFollowsOnTheUiThread)
{
    blockTarget();
    BoxWatcher watcher;
    // The writer runs on a pool thread while the test thread keeps the UI thread role.
    QFuture<bool> done = QtConcurrent::run([this] {
        tiffCovert converter(nullptr);
        QString dst;
        return converter.picToPdf(jpegs, dst, "a4");
    });
    // The UI thread processes no events here: a writer waiting for its box
    // would never finish.
    QElapsedTimer clock;
    clock.start();
    // The loop sleeps instead of processing events; the 60-second cap turns a hang into a failure.
    while (!done.isFinished() && clock.elapsed() < 60000)
        QThread::msleep(10);
    ASSERT_TRUE(done.isFinished());
    EXPECT_FALSE(done.result());
    // No box has appeared yet, because the notice is queued to the UI thread, which has processed
    // no events.
    EXPECT_TRUE(watcher.seen.isEmpty());

    // Processing events delivers the queued notice, and the box opens on the UI thread.
    processEventsFor(300);
    ASSERT_EQ(watcher.seen.size(), 1);
    EXPECT_EQ(watcher.seen[0].title, "write File");
    EXPECT_EQ(watcher.seen[0].text, expectedText());
    EXPECT_TRUE(watcher.seen[0].onUiThread);
}

TEST_F(WriteNotice, PresenterCanBeReplaced)
{
    blockTarget();
    QVector<QThread *> threads;
    QStringList texts;
    // The presenter captures these locals by reference, so it is reset before they go out of
    // scope.
    writeFailNotice::setPresenter([&](const QString &, const QString &text) {
        threads.append(QThread::currentThread());
        texts.append(text);
    });
    QFuture<bool> done = QtConcurrent::run([this] {
        tiffCovert converter(nullptr);
        QString dst;
        return converter.picToPdf(jpegs, dst, "a4");
    });
    // waitForFinished processes no events; the queued presenter call runs only during
    // processEventsFor.
    done.waitForFinished();
    EXPECT_FALSE(done.result());
    processEventsFor(200);
    writeFailNotice::setPresenter(nullptr);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], expectedText());
    // The presenter runs on the UI thread even though the writer ran on a worker.
    EXPECT_EQ(threads[0], qApp->thread());
}

// In the display language, as the program's other boxes.
TEST_F(WriteNotice, InEachDisplayLanguage)
{
    blockTarget();
    // Each row gives a language and the expected "title|text", with %1 for the target path and %2
    // for strerror's words.
    const struct
    {
        const char *language;
        const char *seen;
    } rows[] = {
        {"english", "write File|Cannot open file:\n%1\n(%2)"},
        {"russian", "Запись файла|Не удаётся открыть файл:\n%1\n(%2)"},
        {"chinese", "写入文件|无法打开文件:\n%1\n(%2)"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.language);
        wekCommon::setLanguageShow(QString::fromLatin1(row.language));
        QStringList seen;
        // The writer runs on this thread, so the presenter is called before picToPdf returns and
        // seen is complete when checked.
        writeFailNotice::setPresenter(
            [&seen](const QString &title, const QString &text) { seen << title + QLatin1Char('|') + text; });
        tiffCovert converter(nullptr);
        QString dst;
        EXPECT_FALSE(converter.picToPdf(jpegs, dst, "a4"));
        writeFailNotice::setPresenter(nullptr);
        EXPECT_EQ(seen, QStringList{QString::fromUtf8(row.seen).arg(dir.filePath("p1.pdf"),
                                                                     QString::fromLocal8Bit(std::strerror(EISDIR)))});
    }
    // English is restored so that later tests see the English texts.
    wekCommon::setLanguageShow(QStringLiteral("english"));
}
