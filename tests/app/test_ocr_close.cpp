// KivScanner closed while OCR recognises a large page of dense text (A4 at
// 600 dpi: its layout analysis alone takes seconds and no stop request
// reaches it): by its close button, by the close a window manager sends and
// by SIGTERM, 1 to 4 s into the run. The program ends within 5 s with status
// 0 and leaves no file of the run, hidden or not, nor its single-instance
// socket. A SIGKILL during the run leaves the partial PDF, named after the
// killed process; the next OCR in that folder removes it, and leaves that of
// a process still running.
#include "programEnding.h"
#include "shippedProgram.h"
#include "textPage.h"

#include "../support/privateProgram.h"
#include "../support/virtualDisplay.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// Start-up up to the close: generous, sanitizer builds start slowly.
constexpr int kStartUpMs = 90000;
// The scan is pressed for this long after the window shows, OCR this long
// after: the scan of one page has ended by then.
constexpr int kScanAtMs = 200;
#ifdef __SANITIZE_ADDRESS__
constexpr int kOcrAtMs = 30000;
#else
constexpr int kOcrAtMs = 8000;
#endif
// A run that ends by itself (the small page of the second run) has this long.
constexpr int kOcrDoneMs = 240000;

const QString kLine = QStringLiteral("扫描测试文件二〇二四年五月六日第一页共三页客户端版本服务版本设备状态纸盒墨盒");

// A4 at 600 dpi filled with lines of Chinese text, as the scan's JPEG.
QByteArray denseTextPage()
{
    static QByteArray bytes;
    if (!bytes.isEmpty())
        return bytes;
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("dense.jpg"));
    QStringList lines;
    for (int i = 0; i < 70; ++i)
        lines << kLine + kLine.left(i % 20) + QString::number(20240506 + i);
    if (!renderTextPage(path, lines, QSize(4960, 7016), 48))
        return QByteArray();
    QFile file(path);
    bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return bytes;
}

QByteArray smallTextPage()
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("small.jpg"));
    if (!renderTextPage(path, {kLine}, QSize(1400, 300), 40))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList hiddenEntries(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// The OCR outputs, hidden or not, as one line.
std::string ocrFilesIn(const QString &dir)
{
    return QDir(dir)
        .entryList({QStringLiteral("ocr_*"), QStringLiteral(".ocr_*")}, QDir::Files | QDir::Hidden | QDir::System)
        .join(QLatin1Char(' '))
        .toStdString();
}

// KivScanner with the shipped configuration, JPEG scans, the OCR language
// data beside it and a device whose one-page scan serves `page`; the scan
// button and then the OCR button are pressed.
class OcrProgram
{
public:
    explicit OcrProgram(const QString &tag) : fixture(tag)
    {
        const QString bin = QFileInfo(QStringLiteral(KIV_SCANNER_EXE)).absolutePath();
        ready = fixture.ready
                && fixture.setLine("kivScanSetDefault.ini", QStringLiteral("FileFormat=pdf"),
                                   QStringLiteral("FileFormat=jpeg"));
        for (const char *data : {"chi_sim.traineddata", "pdf.ttf"}) {
            const QString name = QLatin1String(data);
            ready = ready && placeFile(bin + QLatin1Char('/') + name, fixture.box.dir() + QLatin1Char('/') + name);
        }
    }

    std::unique_ptr<QProcess> start(const QByteArray &page, const QString &moreClicks = QString(),
                                    const QStringList &extraEnv = {})
    {
        kivsim::SimScanScript script;
        script.steps = {kivsim::SimTaskStep::of("SCANNED", 1), kivsim::SimTaskStep::of("FINISHED", 1)};
        script.files = {kivsim::SimServedFile::fromData(QStringLiteral("scan_0001.jpg"), page)};
        fixture.device.setScanScript(script);
        QString clicks = QStringLiteral("btnScan@%1,btnOcr@%2").arg(kScanAtMs).arg(kOcrAtMs);
        if (!moreClicks.isEmpty())
            clicks += QLatin1Char(',') + moreClicks;
        // One recognition thread, as the other OCR tests: the machine is shared.
        return fixture.box.start("yes", -1, {},
                                 fixture.deviceSwitches() << QStringLiteral("KIV_TEST_CLICK=") + clicks
                                                          << QStringLiteral("OMP_THREAD_LIMIT=1") << extraEnv);
    }

    QString desktop() const { return fixture.home() + QStringLiteral("/Desktop"); }

    ShippedProgram fixture;
    bool ready = false;
};

// Reads the program's output until `marker` is in it; false when the
// program ended or the time ran out first.
bool readUntil(QProcess &program, QByteArray &output, const QByteArray &marker, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!output.contains(marker)) {
        if (program.state() != QProcess::Running || clock.elapsed() > timeoutMs)
            return false;
        program.waitForReadyRead(20);
        output += program.readAllStandardOutput() + program.readAllStandardError();
    }
    return true;
}

// Reads what comes for `ms`.
void readFor(QProcess &program, QByteArray &output, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && program.state() == QProcess::Running) {
        program.waitForReadyRead(qMax<int>(1, ms - int(clock.elapsed())));
        output += program.readAllStandardOutput() + program.readAllStandardError();
    }
}

enum class CloseBy { Button, WindowManager, Sigterm };

struct OcrCloseCase
{
    CloseBy by;
    int intoOcrMs;
};

std::ostream &operator<<(std::ostream &out, const OcrCloseCase &c)
{
    const char *names[] = {"button", "windowmanager", "sigterm"};
    return out << names[int(c.by)] << "@" << c.intoOcrMs;
}

} // namespace

class OcrClose : public ::testing::TestWithParam<OcrCloseCase>
{
};

TEST_P(OcrClose, TheProgramEndsPromptlyAndLeavesNoFileOfTheRun)
{
    const OcrCloseCase c = GetParam();
    const QByteArray page = denseTextPage();
    ASSERT_FALSE(page.isEmpty()) << "no CJK font installed";
    OcrProgram program(QStringLiteral("ocrclose"));
    ASSERT_TRUE(program.ready);

    std::unique_ptr<VirtualDisplay> display;
    QStringList env;
    if (c.by == CloseBy::WindowManager) {
#ifndef KIV_XCLOSE_EXE
        GTEST_SKIP() << "the X close helper was not built (no xcb development files)";
#endif
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        display = std::make_unique<VirtualDisplay>();
        ASSERT_FALSE(display->name.isEmpty()) << "Xvfb did not start";
        env << QStringLiteral("QT_QPA_PLATFORM=xcb") << QStringLiteral("DISPLAY=") + display->name;
    }
    // The window's close button, pressed on the same clock as OCR.
    const QString closeClick =
        c.by == CloseBy::Button ? QStringLiteral("btnClose@%1").arg(kOcrAtMs + c.intoOcrMs) : QString();
    const std::unique_ptr<QProcess> process = program.start(page, closeClick, env);

    QByteArray early;
    if (c.by != CloseBy::Button) {
        ASSERT_TRUE(readUntil(*process, early, "click: btnOcr", kStartUpMs)) << early.toStdString();
        readFor(*process, early, c.intoOcrMs);
        if (c.by == CloseBy::Sigterm) {
            ::kill(pid_t(process->processId()), SIGTERM);
        } else {
#ifdef KIV_XCLOSE_EXE
            QProcess closer;
            QProcessEnvironment closerEnv = QProcessEnvironment::systemEnvironment();
            closerEnv.insert(QStringLiteral("DISPLAY"), display->name);
            closer.setProcessEnvironment(closerEnv);
            closer.start(QStringLiteral(KIV_XCLOSE_EXE), {QString::number(process->processId()), QStringLiteral("5000")});
            ASSERT_TRUE(closer.waitForFinished(10000));
            EXPECT_EQ(closer.exitCode(), 0) << "the close was not sent: " << closer.readAll().toStdString();
#endif
        }
    }
    const ProgramEnding ending = followToTheEnd(*process, kStartUpMs + kOcrAtMs);
    const QString output = QString::fromUtf8(early) + ending.output;
    const std::string tail = output.right(3000).toStdString();
    expectPromptEnd(ending);
    RecordProperty("closeToEndMs", int(ending.closeToEndMs));
    // The run was under way when the close came.
    const int started = output.indexOf(QStringLiteral("start create ocr..... "));
    ASSERT_GE(started, 0) << tail;
    const int closed = output.indexOf(QStringLiteral("close event click count is"));
    EXPECT_LT(started, closed) << tail;
    const int ended = output.indexOf(QStringLiteral("end create ocr..... "));
    EXPECT_TRUE(ended < 0 || ended > closed) << "the run ended before the close\n" << tail;
    EXPECT_EQ(hiddenEntries(program.desktop()).join(QLatin1Char(' ')).toStdString(), "") << tail;
    EXPECT_EQ(ocrFilesIn(program.desktop()), "") << tail;
    // Nor the single-instance socket, though no destructor ran.
    EXPECT_FALSE(QFileInfo::exists(program.fixture.box.socketPath(::getuid())));
}

std::vector<OcrCloseCase> ocrCloseCases()
{
    return {{CloseBy::Button, 1000},        {CloseBy::Button, 2500},  {CloseBy::Button, 4000},
            {CloseBy::WindowManager, 1000}, {CloseBy::WindowManager, 4000},
            {CloseBy::Sigterm, 1000},       {CloseBy::Sigterm, 2500}, {CloseBy::Sigterm, 4000}};
}

std::string ocrCloseCaseName(const ::testing::TestParamInfo<OcrCloseCase> &info)
{
    const char *names[] = {"CloseButton", "WindowManager", "Sigterm"};
    return std::string(names[int(info.param.by)]) + "_" + std::to_string(info.param.intoOcrMs) + "ms";
}

INSTANTIATE_TEST_SUITE_P(IntoTheRun, OcrClose, ::testing::ValuesIn(ocrCloseCases()), ocrCloseCaseName);

TEST(OcrKilled, TheNextOcrInTheFolderRemovesWhatTheKilledRunLeft)
{
    const QByteArray dense = denseTextPage();
    const QByteArray small = smallTextPage();
    ASSERT_FALSE(dense.isEmpty() || small.isEmpty()) << "no CJK font installed";
    OcrProgram program(QStringLiteral("ocrkilled"));
    ASSERT_TRUE(program.ready);

    QByteArray output;
    {
        const std::unique_ptr<QProcess> killed = program.start(dense);
        ASSERT_TRUE(readUntil(*killed, output, "start create ocr..... ", kStartUpMs + kOcrAtMs))
            << output.toStdString();
        QElapsedTimer clock;
        clock.start();
        while (hiddenEntries(program.desktop()).isEmpty() && clock.elapsed() < kStartUpMs)
            readFor(*killed, output, 50);
        const qint64 pid = killed->processId();
        ::kill(pid_t(pid), SIGKILL);
        ASSERT_TRUE(killed->waitForFinished(10000));
        const QStringList left = hiddenEntries(program.desktop());
        ASSERT_EQ(left.size(), 1) << output.toStdString();
        const QRegularExpression killedPart(
            QStringLiteral("^\\.ocr_.+\\.pdf\\.%1-[a-z0-9]{8}\\.part\\.pdf$").arg(pid));
        EXPECT_TRUE(killedPart.match(left.first()).hasMatch()) << left.first().toStdString();
    }
    // A partial of a process that runs (this test's) is not the next run's to remove.
    const QString alive = QStringLiteral(".ocr_other.pdf.%1-abcdefgh.part.pdf").arg(::getpid());
    QFile aliveFile(program.desktop() + QLatin1Char('/') + alive);
    ASSERT_TRUE(aliveFile.open(QIODevice::WriteOnly));
    aliveFile.close();

    output.clear();
    const std::unique_ptr<QProcess> next = program.start(small);
    ASSERT_TRUE(readUntil(*next, output, "get ocr result", kStartUpMs + kOcrAtMs + kOcrDoneMs))
        << output.toStdString();
    // The result shown: the run has ended.
    readFor(*next, output, 500);
    next->terminate();
    ASSERT_TRUE(next->waitForFinished(10000));
    EXPECT_EQ(hiddenEntries(program.desktop()).join(QLatin1Char(' ')).toStdString(), alive.toStdString());
    const QDir desktop(program.desktop());
    EXPECT_EQ(desktop.entryList({QStringLiteral("ocr_*.pdf")}, QDir::Files).size(), 1) << ocrFilesIn(program.desktop());
    EXPECT_EQ(desktop.entryList({QStringLiteral("ocr_*.txt")}, QDir::Files).size(), 1) << ocrFilesIn(program.desktop());
}
