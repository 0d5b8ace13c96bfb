// Joining the recorded JPEG pictures into one PDF, the counter the main
// window moves, and clearing the recorded pictures after a question.
#include "panelBoxAnswer.h"
#include "settingFixture.h"
#include "settingTestAccess.h"

#include "../documents/docTestUtil.h"
#include "common/wekcommon.h"

#include "picConvert/writeFailNotice.h"
#include "../support/noisePicture.h"
#include "../support/scratchMount.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <cerrno>
#include <cstring>

namespace {

class SettingJoin : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        wekCommon::clearScanFilePath();
        ASSERT_TRUE(makePanel());
        scanRecord.OriginalSize = QStringLiteral("a4");
        counter = panel->findChild<QSpinBox *>(QStringLiteral("spPicCounts"));
    }
    void TearDown() override
    {
        wekCommon::clearScanFilePath();
        PanelTest::TearDown();
    }
    // Pictures made in the folder and recorded as one scan's result.
    QVector<QString> record(const QStringList &names)
    {
        QVector<QString> files;
        for (const QString &name : names) {
            const QString path = dir.filePath(name);
            QImage picture(60, 80, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            const QString suffix = QFileInfo(name).suffix().toLower();
            EXPECT_TRUE(picture.save(path, suffix == QLatin1String("pdf") ? "jpg" : nullptr)) << name.toStdString();
            files << path;
        }
        wekCommon::saveScanFilePath(files);
        return files;
    }
    static int pdfPages(const QString &path)
    {
        const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {path}));
        for (const QString &line : info.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("Pages:")))
                return line.mid(6).trimmed().toInt();
        }
        return -1;
    }
    void join() { panel->findChild<QPushButton *>(QStringLiteral("btnCovertToPdf"))->click(); }
    void clear() { panel->findChild<QPushButton *>(QStringLiteral("btnClearAllPics"))->click(); }

    QSpinBox *counter = nullptr;
};

TEST_F(SettingJoin, CounterMovesForExactJpegSuffixesWithinItsRange)
{
    for (const char *suffix : {"jpg", "jpg", "jpg", "JPG", "png", "pdf", "tif"})
        panel->slotShowScanCounts(QString::fromLatin1(suffix), true);
    panel->slotShowScanCounts(QStringLiteral("jpeg"), false);
    EXPECT_EQ(counter->value(), 2);

    counter->setValue(0);
    panel->slotShowScanCounts(QStringLiteral("jpeg"), false);
    EXPECT_EQ(counter->value(), 0);
    counter->setValue(99);
    panel->slotShowScanCounts(QStringLiteral("jpg"), true);
    EXPECT_EQ(counter->value(), 99);
}

TEST_F(SettingJoin, LastPicturesJoinedIntoOnePdfNamedAfterTheFirstOfThem)
{
    const QVector<QString> files =
        record({QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg"), QStringLiteral("p3.jpg"), QStringLiteral("p4.x.jpg"),
                QStringLiteral("p5.jpg")});
    counter->setValue(2);
    join();
    const QString document = dir.filePath(QStringLiteral("p4.pdf"));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("information:pdf|pdf--->") + document});
    EXPECT_EQ(pdfPages(document), 2);
    // The same pictures can be joined again.
    EXPECT_EQ(counter->value(), 2);
    EXPECT_EQ(wekCommon::getScanJpgFiles(), files);

    // A counter above the number of pictures takes them all.
    boxes.clear();
    counter->setValue(9);
    join();
    EXPECT_EQ(pdfPages(dir.filePath(QStringLiteral("p1.pdf"))), 5);
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(SettingJoin, APictureThatCannotBeReadIsNamedAndNothingIsJoined)
{
    const struct
    {
        const char *what;
        int broken;
    } cases[] = {{"the first picture", 0}, {"a later picture", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        wekCommon::clearScanFilePath();
        const QVector<QString> files =
            record({QStringLiteral("u1.jpg"), QStringLiteral("u2.jpg"), QStringLiteral("u3.jpg")});
        QFile broken(files[c.broken]);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a picture");
        broken.close();
        counter->setValue(3);
        boxes.clear();
        join();

        // A warning that names the picture and says nothing was made.
        EXPECT_EQ(boxes, QStringList{QStringLiteral("warning:warn|No PDF was made: this picture cannot be read:\n")
                                     + files[c.broken]});
        // Nothing joined: no document, the counter and the recorded
        // pictures as they were.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("u1.pdf"))));
        EXPECT_EQ(counter->value(), 3);
        EXPECT_EQ(wekCommon::getScanJpgFiles(), files);
    }
}

// Memory that runs out while a picture is decoded into the document (the
// test switch makes the decode throw, as an allocation inside the decoder
// does): the picture is named as one that cannot be read and nothing is
// joined. A JPEG goes into the document as it is; a picture of another kind
// is decoded.
TEST_F(SettingJoin, APictureThatRunsOutOfMemoryIsNamedAndNothingIsJoined)
{
    const QVector<QString> files = record({QStringLiteral("m1.jpg"), QStringLiteral("m2.jpg")});
    QImage picture(60, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(files[1], "png"));
    counter->setValue(2);

    qputenv("KIV_TEST_ALLOC_FAIL", "pdfjoin");
    join();
    qunsetenv("KIV_TEST_ALLOC_FAIL");
    EXPECT_EQ(boxes, QStringList{QStringLiteral("warning:warn|No PDF was made: this picture cannot be read:\n")
                                 + files[1]});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("m1.pdf"))));
    EXPECT_EQ(wekCommon::getScanJpgFiles(), files);

    boxes.clear();
    join();
    EXPECT_EQ(pdfPages(dir.filePath(QStringLiteral("m1.pdf"))), 2);
}

// A disk that fills while the document is written: the writer's notice names
// the document and why, in the display language; no part of it stays. One
// document fills the disk while its pages go out, the other is so small that
// the disk refuses it only as the writer finishes it.
TEST_F(SettingJoin, ADocumentThatCannotBeWrittenIsNamedWithWhy)
{
    const struct
    {
        const char *what;
        QSize size;
        int pictures;
        qint64 roomLeft;
    } documents[] = {
        {"pages larger than the room", QSize(500, 500), 2, 64 * 1024},
        {"a document a little larger than the room", QSize(140, 140), 1, 4 * 1024},
    };
    const struct
    {
        const char *language;
        const char *text;
    } rows[] = {
        {"english", "write File|Cannot write file:\n%1\n(%2)"},
        {"russian", "Запись файла|Не удаётся записать файл:\n%1\n(%2)"},
        {"chinese", "写入文件|无法写入文件:\n%1\n(%2)"},
    };
    for (const auto &document : documents) {
        SCOPED_TRACE(document.what);
        ScratchMount disk(20);
        if (!disk.isReady())
            GTEST_SKIP() << disk.whyNot().toStdString();
        QVector<QString> files;
        QStringList entries{QStringLiteral(".filler")};
        for (int k = 1; k <= document.pictures; ++k) {
            files << disk.path() + QStringLiteral("/n%1.jpg").arg(k);
            entries << QStringLiteral("n%1.jpg").arg(k);
            ASSERT_TRUE(noisePicture(document.size, quint32(k)).save(files.last(), "JPG", 95));
        }
        ASSERT_GT(QFileInfo(files.first()).size(), document.roomLeft);
        ASSERT_TRUE(disk.fill(document.roomLeft));
        wekCommon::clearScanFilePath();
        wekCommon::saveScanFilePath(files);
        counter->setValue(document.pictures);
        for (const auto &row : rows) {
            SCOPED_TRACE(row.language);
            wekCommon::setLanguageShow(QString::fromLatin1(row.language));
            QStringList notices;
            writeFailNotice::setPresenter(
                [&notices](const QString &title, const QString &text) { notices << title + QLatin1Char('|') + text; });
            boxes.clear();
            join();
            writeFailNotice::setPresenter(nullptr);
            EXPECT_EQ(notices, QStringList{QString::fromUtf8(row.text)
                                               .arg(disk.path() + QStringLiteral("/n1.pdf"),
                                                    QString::fromLocal8Bit(std::strerror(ENOSPC)))});
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), entries);
        }
        wekCommon::setLanguageShow(QStringLiteral("english"));
    }
}

TEST_F(SettingJoin, NothingToJoin)
{
    // Counter 0: nothing, even with pictures.
    record({QStringLiteral("a.jpg")});
    join();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a.pdf"))));

    // No recorded picture: the counter drops to 0 and the user is told.
    wekCommon::clearScanFilePath();
    record({QStringLiteral("scan.pdf")});
    counter->setValue(3);
    join();
    EXPECT_EQ(counter->value(), 0);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("information:warn|Please scan generate jpg first")});
}

TEST_F(SettingJoin, ClearingAsksAndDeletesOnlyTheRecordedPicturesOnYes)
{
    const QVector<QString> files = record({QStringLiteral("c1.jpg"), QStringLiteral("c2.jpeg"), QStringLiteral("doc.pdf")});
    counter->setValue(2);
    {
        questionAnswer no(QMessageBox::No);
        clear();
        EXPECT_EQ(no.seen, QStringList{QStringLiteral("warn|is need clear scan pic?")});
        EXPECT_FALSE(no.hadParent);
        QStringList buttons = no.buttons;
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("no"), QStringLiteral("yes")}));
    }
    EXPECT_EQ(counter->value(), 2);
    EXPECT_EQ(wekCommon::getScanFilePaths(), files);
    for (const QString &file : files)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();

    {
        questionAnswer yes(QMessageBox::Yes);
        clear();
        EXPECT_EQ(yes.seen.size(), 1);
    }
    EXPECT_EQ(counter->value(), 0);
    EXPECT_TRUE(wekCommon::getScanFilePaths().isEmpty());
    EXPECT_TRUE(wekCommon::getScanJpgFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(files[0]));
    EXPECT_FALSE(QFileInfo::exists(files[1]));
    EXPECT_TRUE(QFileInfo::exists(files[2]));

    // Nothing recorded: no question at all.
    counter->setValue(4);
    questionAnswer never(QMessageBox::Yes);
    clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(never.seen.isEmpty());
    EXPECT_EQ(counter->value(), 4);
}

TEST_F(SettingJoin, AllJpgCountsExactSuffixesOfEveryRecordedFile)
{
    record({QStringLiteral("a.jpg"), QStringLiteral("b.JPG"), QStringLiteral("c.jpeg"), QStringLiteral("d.pdf")});
    EXPECT_TRUE(settingTestAccess::allJpg(*panel, 2));
    EXPECT_FALSE(settingTestAccess::allJpg(*panel, 3));
}

} // namespace
