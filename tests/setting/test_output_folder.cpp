// The main window's output-folder button and the emptying of its page list.
#include "panelBoxAnswer.h"
#include "../pages/pagesFixture.h"
#include "mainwindowTestAccess.h"

#include "common/wekcommon.h"
#include "protocol/appconfig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <unistd.h>

namespace {

// The note the main configuration file must hold under Infos/info after a folder is saved.
const char kNote[] = "# pn6 px8是多功能一体机--> hb7 是单扫模板--> lq4 是多扫模板";

class OutputFolder : public ::testing::Test
{
protected:
    // Builds a main window and points both its output path and the shown folder field at a fresh
    // temporary folder. It also keeps the configuration file's bytes, so later checks can prove
    // nothing was written.
    void SetUp() override
    {
        WindowSetup setup;
        bool ok = false;
        window = maker.make(setup, &ok);
        ASSERT_TRUE(ok);
        pages = std::make_unique<MainWindowPagesTestAccess>(*window);
        pages->outPutPath() = out.path();
        window->findChild<QTextEdit *>(QStringLiteral("textEditPicPath"))->setText(out.path());
        cfgPath = wekCommon::getCfgFilePath();
        cfgBefore = readFile(cfgPath);
    }
    QString cfg(const char *group, const char *key) const
    {
        // Reads one key through the application's own reader. A file the reader cannot open gives
        // "<no file>", and a missing key gives "<absent>".
        AppConfig config(cfgPath);
        if (!config.iniConfInit(true, false))
            return QStringLiteral("<no file>");
        config.beginGroup(QString::fromLatin1(group));
        const QString value = config.ReadConfig(QString::fromLatin1(key), QStringLiteral("<absent>"));
        config.endGroup();
        return value;
    }
    QString shownFolder() const { return window->findChild<QTextEdit *>(QStringLiteral("textEditPicPath"))->toPlainText(); }
    void choose(const QString &folder)
    {
        // While this answer lives, the folder dialog returns the given folder at once; an empty
        // folder is the cancelled case.
        FileDialogAnswer dialog(folder);
        window->findChild<QPushButton *>(QStringLiteral("btnPicPath"))->click();
        EXPECT_TRUE(dialog.answered);
    }
    // Nothing changed: field, folder and configuration file.
    void expectUnchanged() const
    {
        EXPECT_EQ(shownFolder(), out.path());
        EXPECT_EQ(MainWindowTestAccess::outPutPath(*window), out.path());
        EXPECT_EQ(readFile(cfgPath), cfgBefore);
    }

    WindowMaker maker;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowPagesTestAccess> pages;
    QTemporaryDir out;
    QTemporaryDir chosen;
    QString cfgPath;
    QByteArray cfgBefore;
};

TEST_F(OutputFolder, WritableFolderIsShownUsedAndRemembered)
{
    const QString userFile = chosen.filePath(QStringLiteral("test.txt"));
    writeFile(userFile, "the user's own notes\n");
    questionAnswer boxes(QMessageBox::Ok);
    choose(chosen.path());

    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(shownFolder(), chosen.path());
    EXPECT_EQ(MainWindowTestAccess::outPutPath(*window), chosen.path());
    EXPECT_EQ(cfg("Log", "OutPutPath"), chosen.path());
    EXPECT_EQ(cfg("Infos", "info"), QString::fromUtf8(kNote));
    // The earlier entries of the file stay.
    EXPECT_EQ(cfg("Devices", "deviceType"), QStringLiteral("AUTOFIND"));
    // The user's file is untouched and no probe is left behind.
    EXPECT_EQ(readFile(userFile), QByteArray("the user's own notes\n"));
    // Only the user's file is left, so any file written while checking the folder is gone again.
    EXPECT_EQ(QDir(chosen.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("test.txt")});
}

TEST_F(OutputFolder, CancelledDialogChangesNothing)
{
    questionAnswer boxes(QMessageBox::Ok);
    choose(QString());
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.seen.isEmpty());
    expectUnchanged();
    // An empty answer is not used as a folder either: no test.txt appears at the root of the
    // filesystem.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/test.txt")));
}

TEST_F(OutputFolder, FolderWithoutWriteAccessIsRefused)
{
    // /proc refuses writes even to root, so it is checked on every run; the mode-limited folder is
    // added only when the mode can keep the user out.
    QStringList refused{QStringLiteral("/proc")};
    if (::geteuid() != 0) {
        // Only a user other than root is kept out by the folder's mode.
        ASSERT_TRUE(QFile::setPermissions(chosen.path(), QFile::ReadOwner | QFile::ExeOwner));
        refused << chosen.path();
    }
    for (const QString &folder : refused) {
        SCOPED_TRACE(folder.toStdString());
        questionAnswer boxes(QMessageBox::Ok);
        choose(folder);
        // The refusal is a single box, shown with no parent window, that names the folder.
        EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("message|") + folder +
                                          QStringLiteral(" The dir not have write permission. Please change the directory")});
        EXPECT_FALSE(boxes.hadParent);
        expectUnchanged();
    }
    // Gives the owner write access back so the temporary folder can be removed.
    QFile::setPermissions(chosen.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(OutputFolder, WithoutConfigurationFileTheFolderIsUsedButNotRemembered)
{
    // With the file gone, the choice still applies to the window but is not written anywhere.
    ASSERT_TRUE(QFile::remove(cfgPath));
    questionAnswer boxes(QMessageBox::Ok);
    choose(chosen.path());
    EXPECT_EQ(shownFolder(), chosen.path());
    EXPECT_EQ(MainWindowTestAccess::outPutPath(*window), chosen.path());
    EXPECT_FALSE(QFileInfo::exists(cfgPath));
    EXPECT_TRUE(boxes.seen.isEmpty());
}

TEST_F(OutputFolder, OnlyYesEmptiesThePagesAndNoFileIsRemoved)
{
    QStringList files;
    for (int i = 1; i <= 2; ++i) {
        files << out.filePath(QStringLiteral("page_%1.jpg").arg(i));
        writePicture(files.last(), texturedPicture(40, 60, 3));
    }
    // The page list is filled as after a scan rather than a local load. Both pictures are then
    // loaded so the list shows them.
    pages->scanFiles() = files.toVector();
    pages->localPic() = false;
    pages->lastOutFile() = files.first();
    ASSERT_TRUE(pages->load(files.first()));
    ASSERT_TRUE(pages->load(files.last()));
    auto *list = window->findChild<QListWidget *>(QStringLiteral("listWidgetImages"));
    const int shown = list->count();
    ASSERT_GT(shown, 0);

    // No and Cancel must both keep every page, in the list and in memory alike.
    for (QMessageBox::StandardButton keep : {QMessageBox::No, QMessageBox::Cancel}) {
        questionAnswer answer(keep);
        window->findChild<QAbstractButton *>(QStringLiteral("btnDelFiles"))->click();
        EXPECT_EQ(answer.seen, QStringList{QStringLiteral("warn|Are you sure you want to empty the photos?")});
        EXPECT_EQ(list->count(), shown);
        EXPECT_EQ(pages->mats().size(), shown);
    }

    questionAnswer yes(QMessageBox::Yes);
    window->findChild<QAbstractButton *>(QStringLiteral("btnDelFiles"))->click();
    EXPECT_FALSE(yes.hadParent);
    QStringList buttons = yes.buttons;
    buttons.sort();
    // The box offers exactly these three buttons, compared by their texts after sorting.
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("cacel"), QStringLiteral("no"), QStringLiteral("yes")}));
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(pages->mats().isEmpty());
    EXPECT_EQ(pages->scene(), nullptr);
    // Emptying only forgets the pages; the files stay on disk.
    for (const QString &file : files)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

} // namespace
