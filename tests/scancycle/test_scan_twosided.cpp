// ID-card and manual duplex scans from the scan button to the shown result,
// through the simulated device: the second side runs inside the first scan
// call, and a tips window closed another way drops the step.
#include "docTestUtil.h"
#include "scanWindowFixture.h"

#include "common/wekcommon.h"
#include "formScanTips.h"
#include "setting/setting.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <functional>

using namespace kivsim;
using Access = MainWindowScanTestAccess;

namespace {

// Encodes an 80 x 60 picture of one colour as JPEG at quality 95 in memory, so the simulated
// device can serve it as a scanned page without a file on disk.
QByteArray solidJpeg(const QColor &colour)
{
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 95);
    return bytes;
}

// Script that queues the task, finishes it and serves one page per colour, named prefix plus a
// one-based number: prefix "front" with two colours serves front1.jpg and front2.jpg.
SimScanScript solidScript(const QString &prefix, const QVector<QColor> &colours)
{
    SimScanScript s;
    s.steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("FINISHED", -1)};
    for (int i = 0; i < colours.size(); ++i)
        s.files.append(SimServedFile::fromData(QStringLiteral("%1%2.jpg").arg(prefix).arg(i + 1), solidJpeg(colours.at(i))));
    return s;
}

// Each channel must differ by less than 64, which absorbs JPEG rounding of a solid colour: red
// (255,0,0) read back as (240,10,5) passes, while blue against red fails on the 255 difference in
// red.
bool near(const QColor &seen, const QColor &colour)
{
    return qAbs(seen.red() - colour.red()) < 64 && qAbs(seen.green() - colour.green()) < 64
           && qAbs(seen.blue() - colour.blue()) < 64;
}

// The user at the tips window: before each answer `beforeAnswer` sees the
// tip (the test lays the next originals on the device); then the window's
// button, or a close of the window.
class TipsUser : public QObject
{
public:
    // Polling starts at once every 20 ms; a timer only fires from a running event loop, so the
    // answers are given while the code under test waits at the tips window.
    TipsUser(bool confirm, std::function<void(const QString &)> beforeAnswer)
        : confirm(confirm), beforeAnswer(std::move(beforeAnswer))
    {
        connect(&timer, &QTimer::timeout, this, [this] { poll(); });
        timer.start(20);
    }
    // Tip text of every prompt seen, in order; an empty string when the window has no child named
    // label.
    QStringList tips;

private:
    // Does nothing on ticks where the window is hidden; on a tick that finds it visible it records
    // the tip, runs beforeAnswer so the next script is on the device before the scan goes on, then
    // answers.
    void poll()
    {
        formScanTips *window = formScanTips::getInstance();
        if (!window->isVisible())
            return;
        const auto *label = window->findChild<QLabel *>(QStringLiteral("label"));
        tips << (label ? label->text() : QString());
        if (beforeAnswer)
            beforeAnswer(tips.last());
        // The button confirms the step; closing by other means is the answer the closing test uses
        // to drop the scan.
        if (confirm)
            window->findChild<QPushButton *>(QStringLiteral("btnExit"))->click();
        else
            window->close();
    }
    bool confirm;
    std::function<void(const QString &)> beforeAnswer;
    QTimer timer;
};

int pdfPages(const QString &pdf)
{
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class TwoSidedScan : public ScanWindowFixture
{
protected:
    // Tips are switched off before the base teardown, so a test that stops midway does not leave
    // the shared setting on for the next test.
    void TearDown() override
    {
        emit setting::getInstanceEx()->sigScanTips(false);
        ScanWindowFixture::TearDown();
    }
    // Original sources of the start requests the device received, in order; used to check that
    // both ID sides come from the platen.
    QStringList sentSources() { return startSources(); }
};

// Whatever format the window's record holds (a PDF or TIFF template), the
// sides are scanned as pictures, and the joined picture is counted once for
// the panel's joining; the window's record keeps its format.
TEST_F(TwoSidedScan, AnIdCardIsScannedSideBySideAndJoined)
{
    // The settings panel's picture counter; each round checks it rises by exactly one.
    auto *counter = setting::getInstanceEx()->findChild<QSpinBox *>(QStringLiteral("spPicCounts"));
    ASSERT_NE(counter, nullptr);
    for (const QString &format : {QStringLiteral("jpeg"), QStringLiteral("pdf"), QStringLiteral("tiff")}) {
        SCOPED_TRACE(format.toStdString());
        record().FileFormat = format;
        // Cleared each round so sentSources sees only this round's two start requests.
        device->clearLog();
        // Tips on puts the window in ID state 1, the state in which the front prompt is shown.
        emit setting::getInstanceEx()->sigScanTips(true);
        ASSERT_EQ(Access::idScanState(*window), 1);
        // Only the front is scripted now; the back script is swapped in from the back prompt,
        // before the second scan starts.
        device->setScanScript(solidScript(QStringLiteral("front"), {Qt::red}));
        TipsUser user(true, [this](const QString &tip) {
            if (tip == QStringLiteral("Please insert the back of the ID card"))
                device->setScanScript(solidScript(QStringLiteral("back"), {Qt::blue}));
        });
        const int countedBefore = counter->value();

        // Both prompts are answered from the poll timer during this call, so everything below can
        // be checked as soon as it returns.
        Access::clickScan(*window);
        EXPECT_EQ(user.tips, (QStringList{QStringLiteral("Please insert the front of the ID card"),
                                          QStringLiteral("Please insert the back of the ID card")}));
        EXPECT_EQ(sentSources(), (QStringList{QStringLiteral("platen"), QStringLiteral("platen")}));
        const QVector<QString> files = Access::scanFiles(*window);
        ASSERT_EQ(files.size(), 1);
        // The join ends in .jpg also in the pdf and tiff rounds.
        EXPECT_TRUE(files.first().endsWith(QStringLiteral("_idScan.jpg"))) << files.first().toStdString();
        EXPECT_EQ(QFileInfo(files.first()).path(), out.path());
        // Only the joined picture is left of the two sides.
        EXPECT_EQ(outFiles(), QStringList{QFileInfo(files.first()).fileName()});
        // The join is made of upper halves: y 10 falls in the red front's part and y 50 in the
        // blue back's part, both away from the seam in the middle.
        const QImage joined(files.first());
        EXPECT_TRUE(near(joined.pixelColor(40, 10), Qt::red));
        EXPECT_TRUE(near(joined.pixelColor(40, 50), Qt::blue));
        EXPECT_EQ(child<QListWidget>("listWidgetImages")->count(), 1);
        // State back to 1 and the button back to its scan text: ready for the next card.
        EXPECT_EQ(Access::idScanState(*window), 1);
        EXPECT_EQ(child<QAbstractButton>("btnScan")->text(), QStringLiteral("scan"));
        EXPECT_EQ(record().FileName, QStringLiteral("Image"));
        EXPECT_EQ(record().FileFormat, format);
        EXPECT_EQ(counter->value() - countedBefore, 1);
        // Tips off and the join removed, so the next format round starts from state 1 with an
        // empty output folder, which outFiles checks.
        emit setting::getInstanceEx()->sigScanTips(false);
        QFile::remove(files.first());
    }
}

TEST_F(TwoSidedScan, ClosingTheTipsWindowDropsTheScan)
{
    emit setting::getInstanceEx()->sigScanTips(true);
    device->setScanScript(solidScript(QStringLiteral("front"), {Qt::red}));
    // false answers by closing the window, and there is no callback, since no second script is
    // needed.
    TipsUser user(false, nullptr);
    Access::clickScan(*window);
    // Only the front prompt appeared and no start request reached the device.
    EXPECT_EQ(user.tips.size(), 1);
    EXPECT_EQ(device->receivedCount(simtype::kScanStart), 0);
    EXPECT_EQ(Access::idScanState(*window), 1);
    EXPECT_EQ(child<QAbstractButton>("btnScan")->text(), QStringLiteral("scan"));
    // Every control button is enabled again, so the dropped step leaves the window usable.
    for (const char *name : {"btnScan", "btnOfd", "btnOcr", "btnPort", "btnScanSet", "btnSet"})
        EXPECT_TRUE(child<QAbstractButton>(name)->isEnabled()) << name;
    EXPECT_EQ(record().FileName, QStringLiteral("Image"));
    EXPECT_EQ(child<QLineEdit>("lineWorkStatus")->text(), QStringLiteral("DeviceState:idle"));
}

TEST_F(TwoSidedScan, AManualDuplexJobBecomesOnePdf)
{
    struct Case
    {
        int reverseSheets;
        int pages;
    };
    // {3, 6}: three front and three reverse sheets give six pages; {2, 5}: only two reverse sheets
    // come back, so three fronts plus two reverses give five.
    const Case cases[] = {{3, 6}, {2, 5}};
    auto *counter = setting::getInstanceEx()->findChild<QSpinBox *>(QStringLiteral("spPicCounts"));
    ASSERT_NE(counter, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pages);
        device->clearLog();
        // State 1 turns manual duplex on for this scan; after the merge it is back at 1, checked
        // below.
        Access::manualDuplex(*window) = 1;
        device->setScanScript(solidScript(QStringLiteral("F"), {Qt::red, Qt::green, Qt::blue}));
        // mid(0, n) keeps the first n of the three colours as the reverse sheets.
        const QVector<QColor> reverse = QVector<QColor>{Qt::yellow, Qt::cyan, Qt::magenta}.mid(0, c.reverseSheets);
        // The reverse script, captured by reference, is put on the device at the prompt, before
        // the reverse pass starts.
        TipsUser user(true, [&](const QString &) { device->setScanScript(solidScript(QStringLiteral("R"), reverse)); });
        const int countedBefore = counter->value();

        Access::clickScan(*window);
        EXPECT_EQ(user.tips, QStringList{QStringLiteral("Please put in the reverse paper")});
        // Two start requests: the front pass and the reverse pass.
        EXPECT_EQ(device->receivedCount(simtype::kScanStart), 2);
        const QVector<QString> files = Access::scanFiles(*window);
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files.first().endsWith(QStringLiteral(".pdf")));
        EXPECT_EQ(pdfPages(files.first()), c.pages);
        EXPECT_EQ(outFiles(), QStringList{QFileInfo(files.first()).fileName()});
        EXPECT_EQ(Access::manualDuplex(*window), 1);
        // The pictures of both passes went into the PDF: none is left to count.
        EXPECT_EQ(counter->value(), countedBefore);
        QFile::remove(files.first());
    }
}
