// Manual duplex scans: the switch, the reverse-side step and the merge of
// the two passes into one PDF.
#include "docTestUtil.h"
#include "mainwindowFixture.h"
#include "scanStepsFixture.h"
#include "tipsCancelTestAccess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using Access = MainWindowTipsCancelTestAccess;

// Copies a string list into the vector type that pageOrder takes.
QVector<QString> names(const QStringList &list)
{
    QVector<QString> v;
    for (const QString &s : list)
        v << s;
    return v;
}

// Page count of a PDF by pdfinfo; -1 when it cannot be read.
int pdfPages(const QString &pdf)
{
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    // Reads the number after "Pages:" in pdfinfo's output; with no match, as when the tool fails,
    // the result is -1.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The colour in the middle of every page, rendered by pdftoppm.
QVector<QColor> pageColours(const QString &pdf, const QString &folder)
{
    const QString prefix = folder + QStringLiteral("/page");
    // At 10 dpi each page becomes one small PNG named after the prefix; sorting by name keeps page
    // order for the page counts used here.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-png"), pdf, prefix});
    QVector<QColor> colours;
    const QStringList pages = QDir(folder).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &page : pages) {
        const QImage picture(folder + QLatin1Char('/') + page);
        // The centre pixel keeps away from page edges and margins.
        colours << picture.pixelColor(picture.width() / 2, picture.height() / 2);
    }
    return colours;
}

class Duplex : public ::testing::Test
{
protected:
    // Each test gets a new window whose output is the temporary folder, so merges and deletions
    // stay inside it.
    void SetUp() override
    {
        window = maker.make(WindowSetup());
        Access::outPutPath(*window) = out.path();
        Access::scanParam(*window)->OriginalSize = QStringLiteral("A4");
    }
    // Sheets named and coloured after their place in the stack.
    QVector<QString> sheets(const QString &side, const QVector<QColor> &colours)
    {
        // 120 x 170 sheets named side plus a one-based index: side "F0_" with two colours gives
        // F0_1.jpg and F0_2.jpg; a failed write leaves an empty entry.
        QVector<QString> files;
        for (int i = 0; i < colours.size(); ++i)
            files << writeSolidPicture(out.filePath(QStringLiteral("%1%2.jpg").arg(side).arg(i + 1)), 120, 170,
                                       colours.at(i));
        return files;
    }

    WindowMaker maker;
    BoxAnswerer boxes;
    QTemporaryDir out;
    QTemporaryDir render;
    std::unique_ptr<MainWindow> window;
};

TEST_F(Duplex, ThePagesFollowTheSheetsAndUnpairedOnesComeLast)
{
    struct Case
    {
        QStringList front, reverse, order;
    };
    const QStringList f3{"F1", "F2", "F3"};
    const QStringList r3{"R1", "R2", "R3"};
    // Fronts keep stack order and reverses are taken from the end: with three each, F1 pairs R3,
    // F2 R2, F3 R1; with two reverses F3 ends unpaired, and with two fronts R1 is left over and
    // comes last.
    const Case cases[] = {
        {f3, r3, {"F1", "R3", "F2", "R2", "F3", "R1"}},
        {f3, {"R1", "R2"}, {"F1", "R2", "F2", "R1", "F3"}},
        {{"F1", "F2"}, r3, {"F1", "R3", "F2", "R2", "R1"}},
        {{"F1"}, {}, {"F1"}},
        {{}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(Access::pageOrder(names(c.front), names(c.reverse)), names(c.order));
    }
}

TEST_F(Duplex, TheMergeMakesOnePdfInSheetOrderAndDeletesThePictures)
{
    struct Case
    {
        QVector<QColor> front, reverse, pages;
    };
    const QColor f1 = Qt::red, f2 = Qt::green, f3 = Qt::blue, r1 = Qt::yellow, r2 = Qt::cyan, r3 = Qt::magenta;
    const Case cases[] = {
        {{f1, f2, f3}, {r1, r2, r3}, {f1, r3, f2, r2, f3, r1}},
        {{f1, f2, f3}, {r1, r2}, {f1, r2, f2, r1, f3}},
    };
    // The run number keeps each case's file names apart in the shared folder.
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pages.size());
        QTemporaryDir pagesDir;
        const QVector<QString> front = sheets(QStringLiteral("F%1_").arg(run), c.front);
        const QVector<QString> reverse = sheets(QStringLiteral("R%1_").arg(run), c.reverse);
        ++run;
        // State 2, fronts as the first pass and the reverse pass as scanFiles: the input the step
        // merges.
        Access::manualDuplex(*window) = 2;
        Access::firstPass(*window) = front;
        Access::scanFiles(*window) = reverse;
        Access::duplexStep(*window);

        // The PDF takes the first front's folder and base name: F0_1.jpg gives F0_1.pdf.
        const QString pdf = QFileInfo(front.first()).path() + QLatin1Char('/') +
                            QFileInfo(front.first()).completeBaseName() + QStringLiteral(".pdf");
        EXPECT_EQ(Access::scanFiles(*window), QVector<QString>{pdf});
        EXPECT_EQ(Access::lastOutFile(*window), pdf);
        // After the merge the state is back at 1 and both pass lists are empty.
        EXPECT_EQ(Access::manualDuplex(*window), 1);
        EXPECT_TRUE(Access::firstPass(*window).isEmpty());
        EXPECT_TRUE(Access::secondPass(*window).isEmpty());
        EXPECT_EQ(pdfPages(pdf), c.pages.size());
        const QVector<QColor> seen = pageColours(pdf, pagesDir.path());
        ASSERT_EQ(seen.size(), c.pages.size());
        for (int i = 0; i < seen.size(); ++i)
            EXPECT_TRUE(nearColour(seen.at(i), c.pages.at(i))) << "page " << i + 1;
        // Every source picture is deleted once it is inside the PDF.
        for (const QString &picture : front + reverse)
            EXPECT_FALSE(QFileInfo::exists(picture)) << picture.toStdString();
    }
}

TEST_F(Duplex, AFailedMergeKeepsThePicturesAsThePageSet)
{
    const QVector<QString> front = sheets(QStringLiteral("F"), {Qt::red, Qt::green});
    const QVector<QString> reverse = sheets(QStringLiteral("R"), {Qt::yellow, Qt::cyan});
    // The first reverse sheet is overwritten with a few bytes that are not a whole picture, so the
    // merge cannot read it.
    QFile damaged(reverse.at(0));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("\xff\xd8 truncated");
    damaged.close();
    Access::manualDuplex(*window) = 2;
    Access::firstPass(*window) = front;
    // The second pass is set directly here, and merge is called without the step.
    Access::secondPass(*window) = reverse;

    EXPECT_FALSE(Access::merge(*window));

    // On failure the pictures themselves become the page set in the same paired order, and the
    // first front becomes the last output file.
    const QVector<QString> order{front.at(0), reverse.at(1), front.at(1), reverse.at(0)};
    EXPECT_EQ(Access::scanFiles(*window), order);
    EXPECT_EQ(Access::lastOutFile(*window), front.at(0));
    EXPECT_EQ(Access::manualDuplex(*window), 1);
    for (const QString &picture : order)
        EXPECT_TRUE(QFileInfo::exists(picture)) << picture.toStdString();
}

TEST_F(Duplex, TheFrontPassAsksForTheReverseSideOrStartsOverWhenTheTipsAreClosed)
{
    // Only names: these files are never written, and the step does not need them here.
    const QVector<QString> front = {out.filePath(QStringLiteral("F1.jpg")), out.filePath(QStringLiteral("F2.jpg"))};
    {
        // Closing the prompt leaves state 1 and no first pass, so the next scan starts the job
        // over.
        TipsAnswerer user(TipsAnswerer::CloseOtherwise);
        Access::manualDuplex(*window) = 1;
        Access::scanFiles(*window) = front;
        Access::duplexStep(*window);
        EXPECT_EQ(user.shown, QStringList{QStringLiteral("Please put in the reverse paper")});
        EXPECT_EQ(Access::manualDuplex(*window), 1);
        EXPECT_TRUE(Access::firstPass(*window).isEmpty());
    }
    {
        // The scan call's own check stops the reverse pass it starts.
        window->findChild<QLineEdit *>(QStringLiteral("lineWorkStatus"))
            ->setText(QStringLiteral("DeviceState:") + Access::texts(*window).strDisconnect);
        TipsAnswerer user(TipsAnswerer::Confirm);
        // With confirmation the fronts are kept as the first pass and the state moves to 2.
        Access::duplexStep(*window);
        EXPECT_EQ(user.shown.size(), 1);
        EXPECT_EQ(Access::manualDuplex(*window), 2);
        EXPECT_EQ(Access::firstPass(*window), front);
    }
}

TEST_F(Duplex, SwitchingOffRestoresAPdfFormatOnly)
{
    struct Case
    {
        int before;
        bool on;
        const char *format;
        int after;
        const char *recordFormat;
    };
    // Switching on gives state 1 and leaves the record's jpeg; switching off restores the record
    // to pdf only for exactly "pdf", so "PDF" and "jpg" leave jpeg.
    const Case cases[] = {
        {0, true, "pdf", 1, "jpeg"},
        {1, false, "pdf", 0, "pdf"},
        {1, false, "jpg", 0, "jpeg"},
        {1, false, "PDF", 0, "jpeg"},
        {0, false, "pdf", 0, "jpeg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        Access::manualDuplex(*window) = c.before;
        Access::scanParam(*window)->FileFormat = QStringLiteral("jpeg");
        Access::duplexSwitch(*window, c.on, QString::fromLatin1(c.format));
        EXPECT_EQ(Access::manualDuplex(*window), c.after);
        EXPECT_EQ(Access::scanParam(*window)->FileFormat, QString::fromLatin1(c.recordFormat));
    }
    // The tips signal maps true to state 1 and false to state 0.
    Access::duplexTips(*window, true);
    EXPECT_EQ(Access::manualDuplex(*window), 1);
    Access::duplexTips(*window, false);
    EXPECT_EQ(Access::manualDuplex(*window), 0);
}

} // namespace
