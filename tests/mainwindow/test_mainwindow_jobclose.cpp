// The main window closed while a document job runs (an OFD package of the
// scan's pages, the settings panel's join of the recorded pictures into one
// PDF): the job runs beside the window, which takes the close while it runs;
// the job stops, no box opens after the close, and the document is either
// whole or not there (an older package of the same name kept as it was).
#include "../support/noisePicture.h"
#include "docTestUtil.h"
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include "common/wekcommon.h"
#include "common/windowJob.h"
#include "setting/setting.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QFutureWatcher>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Pages of a scan: A4 at 150 dpi, colour noise that compresses little, so
// that packing them takes a while.
constexpr int kPages = 16;
const QSize kPageSize(1240, 1754);

enum class CloseBy { Button, WindowManager };

struct JobClose
{
    const char *job; // "ofd" or "pdfjoin"
    CloseBy by;
    int atMs;        // after the job's button
};

std::ostream &operator<<(std::ostream &out, const JobClose &c)
{
    return out << c.job << (c.by == CloseBy::Button ? "-button-" : "-wm-") << c.atMs << "ms";
}

// Every message box shown, before or after the close.
class BoxWatch : public QObject
{
public:
    BoxWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~BoxWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool closed = false;
    QStringList before;
    QStringList after;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Show) {
            (closed ? after : before) << box->windowTitle() + QLatin1Char('|') + box->text();
            // Answered at once: a box left open would hold the test.
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
        }
        return false;
    }
};

int pdfPages(const QString &path)
{
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {path}));
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

class JobWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(output.isValid());
        window = maker.make(WindowSetup{});
        MainWindowTestAccess::outPutPath(*window) = output.path();
        const QString first = output.filePath(QStringLiteral("Scan_1.jpg"));
        ASSERT_TRUE(noisePicture(kPageSize, 7).save(first, "JPEG", 90));
        files << first;
        for (int i = 2; i <= kPages; ++i) {
            files << output.filePath(QStringLiteral("Scan_%1.jpg").arg(i));
            ASSERT_TRUE(QFile::copy(first, files.last()));
        }
        window->show();
    }

    void TearDown() override { wekCommon::clearScanFilePath(); }

    // Starts the job and returns once the job's button handler has returned.
    void runJob(const char *job)
    {
        if (QLatin1String(job) == QLatin1String("ofd")) {
            MainWindowTestAccess::scanFiles(*window) = files;
            MainWindowTestAccess::lastOutFile(*window) = files.first();
            QMetaObject::invokeMethod(window.get(), "on_btnOfd_clicked", Qt::DirectConnection);
            return;
        }
        wekCommon::saveScanFilePath(files);
        setting *panel = setting::getInstanceEx();
        panel->findChild<QSpinBox *>(QStringLiteral("spPicCounts"))->setValue(kPages);
        panel->findChild<QAbstractButton *>(QStringLiteral("btnCovertToPdf"))->click();
    }

    void closeWindow(CloseBy by)
    {
        if (by == CloseBy::Button)
            window->findChild<QAbstractButton *>(QStringLiteral("btnClose"))->click();
        else
            window->windowHandle()->close(); // a close from outside, as a window manager's
    }

    // What the folder holds besides the pages.
    QStringList others() const
    {
        QStringList names = QDir(output.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &file : files)
            names.removeAll(QFileInfo(file).fileName());
        return names;
    }

    QTemporaryDir output;
    WindowMaker maker;
    std::unique_ptr<MainWindow> window;
    QVector<QString> files;
};

class WindowJobClose : public JobWindow, public ::testing::WithParamInterface<JobClose>
{
};

} // namespace

TEST_P(WindowJobClose, TheJobStopsAndNoBoxOpensAfterTheClose)
{
    const JobClose c = GetParam();
    const bool ofd = QLatin1String(c.job) == QLatin1String("ofd");
    const QString document = output.filePath(ofd ? QStringLiteral("ofd_Scan_1.ofd") : QStringLiteral("Scan_1.pdf"));
    const QByteArray older("an older package of the same name");
    if (ofd) {
        ASSERT_TRUE(writeFileBytes(document, older));
    }

    BoxWatch boxes;
    bool closedDuringJob = false;
    bool jobReturned = false;
    QTimer::singleShot(c.atMs, window.get(), [&] {
        closedDuringJob = !jobReturned;
        boxes.closed = true;
        closeWindow(c.by);
    });
    runJob(c.job);
    jobReturned = true;
    // The close's own moment, when the job ended before it.
    for (int i = 0; i < 200 && !boxes.closed; ++i) {
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(boxes.closed);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(windowJob::running(), 0);
    // The window answers while the job runs: a close right after the press
    // comes while it runs.
    if (c.atMs == 0) {
        EXPECT_TRUE(closedDuringJob);
    }
    EXPECT_EQ(boxes.after, QStringList()) << "before the close: " << boxes.before.join(QLatin1Char(' ')).toStdString();
    if (closedDuringJob) {
        EXPECT_EQ(boxes.before, QStringList());
    }

    // Whole or not there, and nothing half made beside it.
    if (ofd) {
        const QByteArray now = readFileBytes(document);
        if (now != older) {
            const ZipListing listing = listZip(document);
            ASSERT_TRUE(listing.ok);
            EXPECT_TRUE(listing.names().contains(QStringLiteral("Doc_0/Res/Image_%1.jpg").arg(kPages)));
        }
    } else if (QFile::exists(document)) {
        EXPECT_EQ(pdfPages(document), kPages);
    }
    QStringList left = others();
    left.removeAll(QFileInfo(document).fileName());
    EXPECT_EQ(left, QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, WindowJobClose,
    ::testing::Values(JobClose{"ofd", CloseBy::Button, 0}, JobClose{"ofd", CloseBy::WindowManager, 0},
                      JobClose{"ofd", CloseBy::Button, 300}, JobClose{"ofd", CloseBy::WindowManager, 900},
                      JobClose{"ofd", CloseBy::Button, 1800}, JobClose{"pdfjoin", CloseBy::Button, 0},
                      JobClose{"pdfjoin", CloseBy::WindowManager, 0}, JobClose{"pdfjoin", CloseBy::Button, 150},
                      JobClose{"pdfjoin", CloseBy::WindowManager, 600}, JobClose{"pdfjoin", CloseBy::Button, 1200}),
    [](const ::testing::TestParamInfo<JobClose> &info) {
        const JobClose &c = info.param;
        return std::string(c.job) + (c.by == CloseBy::Button ? "_Button_" : "_WindowManager_")
               + std::to_string(c.atMs) + "ms";
    });

// Without a close each job ends as before: the document and its box.
TEST_F(JobWindow, WithoutACloseTheDocumentAndItsBoxCome)
{
    for (const char *job : {"ofd", "pdfjoin"}) {
        SCOPED_TRACE(job);
        BoxWatch boxes;
        runJob(job);
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.before.size(), 1) << boxes.before.join(QLatin1Char(' ')).toStdString();
        if (QLatin1String(job) == QLatin1String("ofd")) {
            EXPECT_TRUE(listZip(output.filePath(QStringLiteral("ofd_Scan_1.ofd"))).ok);
        } else {
            EXPECT_EQ(pdfPages(output.filePath(QStringLiteral("Scan_1.pdf"))), kPages);
        }
    }
    EXPECT_TRUE(window->isVisible());
}

// A file that does not read, opened from disk or listed as the scan's
// pages, while a close waits behind the busy window: the close is taken
// before the failure's box, which does not open; without a close the box
// comes as before.
TEST_F(JobWindow, AFailedReadOpensNoBoxAfterAWaitingClose)
{
    const QString bad = output.filePath(QStringLiteral("Scan_bad.jpg"));
    static const char kNotAPicture[] = "\xff\xd8\xff\xdb not a picture";
    ASSERT_TRUE(writeFileBytes(bad, QByteArray(kNotAPicture, sizeof kNotAPicture - 1)));
    const struct
    {
        const char *path;
        std::function<bool(MainWindow &)> read;
    } reads[] = {
        {"open from disk", [&](MainWindow &w) { return MainWindowTestAccess::openFromDisk(w, bad); }},
        {"page list",
         [&](MainWindow &w) {
             MainWindowTestAccess::scanFiles(w) = {bad};
             MainWindowTestAccess::lastOutFile(w) = bad;
             return MainWindowTestAccess::loadPages(w);
         }},
    };
    for (const auto &r : reads) {
        SCOPED_TRACE(r.path);
        {
            BoxWatch boxes;
            EXPECT_FALSE(r.read(*window));
            EXPECT_EQ(boxes.before.size(), 1);
        }
    }
    for (const auto &r : reads) {
        for (CloseBy by : {CloseBy::Button, CloseBy::WindowManager}) {
            SCOPED_TRACE(std::string(r.path) + (by == CloseBy::Button ? ", button" : ", window manager"));
            window = maker.make(WindowSetup{});
            MainWindowTestAccess::outPutPath(*window) = output.path();
            window->show();
            BoxWatch boxes;
            // Queued while the window's thread reads, as a click would be.
            QTimer::singleShot(0, window.get(), [&] {
                boxes.closed = true;
                closeWindow(by);
            });
            EXPECT_FALSE(r.read(*window));
            QCoreApplication::processEvents();
            EXPECT_TRUE(boxes.closed);
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(boxes.before, QStringList());
            EXPECT_EQ(boxes.after, QStringList());
        }
    }
}

// A close the window's thread takes only as a job ends, or while a busy path
// reads, is over by the time the caller looks (the close ends with its own
// end): it still counts, and the caller opens nothing.
TEST(WindowJobRun, ACloseTakenAsTheJobEndsCounts)
{
    const auto close = [] {
        windowJob::stopAll();
        windowJob::endClose();
    };
    QTimer::singleShot(0, close);
    EXPECT_TRUE(windowJob::closeCameMeanwhile());
    EXPECT_FALSE(windowJob::closeCameMeanwhile());

    // A close that comes just behind the job's end: posted as the window's
    // thread takes the news that the job ended, so taken after the job's
    // wait is over.
    class CloseBehindTheEnd : public QObject
    {
    public:
        explicit CloseBehindTheEnd(std::function<void()> close) : close_(std::move(close)) {}
        std::atomic_bool ended{false};

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::FutureCallOut && ended && !posted_
                && qobject_cast<QFutureWatcherBase *>(watched)) {
                posted_ = true;
                QMetaObject::invokeMethod(this, close_, Qt::QueuedConnection);
            }
            return false;
        }

    private:
        std::function<void()> close_;
        bool posted_ = false;
    };
    CloseBehindTheEnd behind(close);
    QCoreApplication::instance()->installEventFilter(&behind);
    EXPECT_EQ(windowJob::run([&](const windowJob::StopCheck &) {
                  QThread::msleep(100);
                  behind.ended = true;
              }),
              windowJob::Outcome::Stopped);
    QCoreApplication::instance()->removeEventFilter(&behind);
    EXPECT_EQ(windowJob::run([](const windowJob::StopCheck &) {}), windowJob::Outcome::Done);
}
