// The temporary copies of the configuration files: made on the first run,
// replaced only by a newer application file, never in a folder that is not
// this user's own.
#include "searchDeviceTestAccess.h"
#include "searchTestSupport.h"

#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using A = searchDeviceTestAccess;

// The least search configuration that lets the load succeed, so that these tests only exercise the
// copying.
const QByteArray kSearchGroups = "[BroadCast]\nQueryRequest=who%\nQueryReponsePre=Quelmar%\n"
                                 "[LinuxUsb]\nVid=1A2B\nPids=0c3d&M1%\n";

// Version decides whether a copy is replaced; Marker tells which file a copy's text came from.
QByteArray mainText(const QByteArray &version, const QByteArray &marker)
{
    return "[Show]\nVersion=" + version + "\nCfgFileUseSysTempPath=Yes\nMarker=" + marker + "\n" + kSearchGroups;
}

struct Files
{
    QString appMain, appScanSet, copyMain, copyScanSet;
};

Files filesOf(const TestFolders &f)
{
    return {f.app() + "/kivScanConfig.ini", f.app() + "/kivScanSetDefault.ini", f.scan() + "/kivScanConfig.ini",
            f.scan() + "/kivScanSetDefault.ini"};
}

// The application settings file says 300, and the copies in later tests say 600, so a reader can
// tell which file a copy came from.
void writeApplicationFiles(const TestFolders &f, const QByteArray &version)
{
    const Files files = filesOf(f);
    ASSERT_TRUE(writeFile(files.appMain, mainText(version, "application")));
    ASSERT_TRUE(writeFile(files.appScanSet, "[kivScanSet]\nResolution=300\n"));
}

// The mode is set after mkpath because the mode mkpath gives depends on the umask; an owner-only
// folder is what the load accepts.
void makePrivateScanFolder(const TestFolders &f)
{
    ASSERT_TRUE(QDir().mkpath(f.scan()));
    ASSERT_EQ(::chmod(QFile::encodeName(f.scan()).constData(), 0700), 0);
}

// lstat reports a symbolic link's own mode rather than its target's; 0 means the path could not be
// read.
mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

} // namespace

TEST(SearchConfigCopies, FirstRunMakesPrivateByteEqualCopies)
{
    TestFolders folders;
    ASSERT_TRUE(folders.isValid());
    writeApplicationFiles(folders, "4");
    // A mixed-case "yEs" is still expected to switch copying on.
    wekCommon::setCfgUse(QStringLiteral("yEs"));
    searchDevice search;
    ASSERT_TRUE(A::load(search, folders.app()));

    const Files files = filesOf(folders);
    // The mask keeps only the permission bits; the folder must be private to its owner.
    EXPECT_EQ(modeOf(folders.scan()) & 07777, mode_t(0700));
    EXPECT_EQ(readFile(files.copyMain), readFile(files.appMain));
    EXPECT_EQ(readFile(files.copyScanSet), readFile(files.appScanSet));
    EXPECT_EQ(wekCommon::getCfgFilePath(), files.copyMain);
    EXPECT_EQ(wekCommon::getScanSetParFilePath(), files.copyScanSet);
    // Nothing but the two copies: the copies were renamed into place.
    EXPECT_EQ(treeOf(folders.scan()), (QStringList{"kivScanConfig.ini", "kivScanSetDefault.ini"}));
}

TEST(SearchConfigCopies, OnlyANewerApplicationFileReplacesBothCopies)
{
    const struct
    {
        QByteArray appVersion;
        QByteArray copyVersion;
        bool replaced;
    } cases[] = {
        {"4", "3", true}, {"4", "4", false}, {"4", "9", false}, {"4", "-1", false}, {"6.1", "3", false},
    };
    for (const auto &c : cases) {
        const std::string what = "app " + c.appVersion.toStdString() + " copy " + c.copyVersion.toStdString();
        TestFolders folders;
        ASSERT_TRUE(folders.isValid());
        writeApplicationFiles(folders, c.appVersion);
        // The copies already exist in a private folder, so only the version comparison can cause a
        // replacement.
        makePrivateScanFolder(folders);
        const Files files = filesOf(folders);
        const QByteArray oldMain = mainText(c.copyVersion, "copy");
        const QByteArray oldScanSet = "[kivScanSet]\nResolution=600\n";
        ASSERT_TRUE(writeFile(files.copyMain, oldMain));
        ASSERT_TRUE(writeFile(files.copyScanSet, oldScanSet));
        wekCommon::setCfgUse(QStringLiteral("Yes"));

        searchDevice search;
        ASSERT_TRUE(A::load(search, folders.app())) << what;
        // Both copies are replaced together or kept together, following the main file's version
        // alone.
        EXPECT_EQ(readFile(files.copyMain), c.replaced ? readFile(files.appMain) : oldMain) << what;
        EXPECT_EQ(readFile(files.copyScanSet), c.replaced ? readFile(files.appScanSet) : oldScanSet) << what;
    }
}

TEST(SearchConfigCopies, MissingScanSettingsCopyIsCopiedAlone)
{
    TestFolders folders;
    ASSERT_TRUE(folders.isValid());
    writeApplicationFiles(folders, "4");
    makePrivateScanFolder(folders);
    const Files files = filesOf(folders);
    const QByteArray currentCopy = mainText("4", "copy");
    // Only the main copy exists, at the application's version, so it must stay while the missing
    // settings copy is made.
    ASSERT_TRUE(writeFile(files.copyMain, currentCopy));
    wekCommon::setCfgUse(QStringLiteral("Yes"));

    searchDevice search;
    ASSERT_TRUE(A::load(search, folders.app()));
    EXPECT_EQ(readFile(files.copyMain), currentCopy);
    EXPECT_EQ(readFile(files.copyScanSet), readFile(files.appScanSet));
}

TEST(SearchConfigCopies, CopyLanguageBlockIsApplied)
{
    TestFolders folders;
    ASSERT_TRUE(folders.isValid());
    writeApplicationFiles(folders, "4");
    makePrivateScanFolder(folders);
    const Files files = filesOf(folders);
    ASSERT_TRUE(writeFile(files.copyMain, mainText("4", "copy")
                                              + "[Language]\nUiShow=english\nUiShowUseQss=yes\nUiShowOne=yes\n"
                                                "LogUseSysTempPath=no\nUiSkinType=Red\nUiLogo=kiv\n"));
    wekCommon::setCfgUse(QStringLiteral("Yes"));
    // The start-up state is set to the opposite of the copy's values, so each assertion shows the
    // copy's block was applied.
    wekCommon::setLogUseSysPath(true);
    wekCommon::setLanguageShow(QStringLiteral("chinese"));

    searchDevice search;
    ASSERT_TRUE(A::load(search, folders.app()));
    EXPECT_EQ(wekCommon::getLanguageShow(), QStringLiteral("english"));
    EXPECT_EQ(wekCommon::getUiQss(), QStringLiteral("yes"));
    EXPECT_EQ(wekCommon::getUiShowOne(), QStringLiteral("yes"));
    EXPECT_EQ(wekCommon::getUiSkinType(), 1);
    // "no" in the copy does not switch off what start-up switched on.
    EXPECT_TRUE(wekCommon::getLogUseSysPath());
}

TEST(SearchConfigCopies, FoldersOfOthersAreNeverTouched)
{
    enum Kind { SymLink, WorldWritable, GroupWritable, Foreign };
    const struct
    {
        const char *what;
        Kind kind;
    } cases[] = {
        {"symbolic link", SymLink},
        {"world-writable folder", WorldWritable},
        {"group-writable folder", GroupWritable},
        {"another user's folder", Foreign},
    };
    for (const auto &c : cases) {
        TestFolders folders;
        ASSERT_TRUE(folders.isValid());
        writeApplicationFiles(folders, "4");
        // A folder outside the scan path holds a planted file; in the link case the scan path
        // points at it.
        const QString elsewhere = folders.root() + QStringLiteral("/elsewhere");
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(writeFile(elsewhere + QStringLiteral("/kivScanConfig.ini"), mainText("0", "planted")));
        const QByteArray scan = QFile::encodeName(folders.scan());
        switch (c.kind) {
        case SymLink:
            // The link's target is itself private, so only the link can make the load refuse it.
            ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
            ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), scan.constData()), 0);
            break;
        case WorldWritable:
        case GroupWritable:
        case Foreign:
            // The planted copy has version "0", older than the application's "4", so a load that
            // accepted this folder would overwrite it.
            ASSERT_EQ(::mkdir(scan.constData(), 0700), 0);
            ASSERT_TRUE(writeFile(folders.scan() + QStringLiteral("/kivScanConfig.ini"), mainText("0", "planted")));
            if (c.kind == Foreign) {
                // Giving a folder to another owner needs root; otherwise the case is reported as
                // skipped and the loop moves on.
                if (::geteuid() != 0) {
                    std::cout << "[ SKIPPED  ] " << c.what << ": needs root to give a folder away\n";
                    continue;
                }
                ASSERT_EQ(::chown(scan.constData(), 65534, 65534), 0);
            } else {
                ASSERT_EQ(::chmod(scan.constData(), c.kind == WorldWritable ? 0777 : 0770), 0);
            }
            break;
        }
        // Snapshots of the tree, the planted file and the folder mode; all three must be unchanged
        // after the load.
        const QStringList treeBefore = treeOf(folders.root());
        const QByteArray plantedBefore = readFile(elsewhere + QStringLiteral("/kivScanConfig.ini"));
        const mode_t modeBefore = modeOf(folders.scan());
        wekCommon::setCfgUse(QStringLiteral("Yes"));

        searchDevice search;
        // The load still succeeds, but it falls back to the application folder's files.
        EXPECT_TRUE(A::load(search, folders.app())) << c.what;
        EXPECT_EQ(wekCommon::getCfgFilePath(), filesOf(folders).appMain) << c.what;
        EXPECT_EQ(wekCommon::getScanSetParFilePath(), filesOf(folders).appScanSet) << c.what;
        EXPECT_EQ(treeOf(folders.root()), treeBefore) << c.what;
        EXPECT_EQ(modeOf(folders.scan()), modeBefore) << c.what;
        EXPECT_EQ(readFile(elsewhere + QStringLiteral("/kivScanConfig.ini")), plantedBefore) << c.what;
    }
}

TEST(SearchConfigCopies, MissingCopyIsToldAndRefused)
{
    TestFolders folders;
    ASSERT_TRUE(folders.isValid());
    // No application file to copy from: the copy cannot be made.
    wekCommon::setCfgUse(QStringLiteral("Yes"));
    wekCommon::setLanguageShow(QStringLiteral("english"));
    BoxAnswerer answerer;
    searchDevice search;
    // The language is set before the load so the warning text compared below has a known wording.
    search.initLanguageShow();

    EXPECT_FALSE(A::load(search, folders.app()));
    const QString copy = folders.scan() + QStringLiteral("/kivScanConfig.ini");
    EXPECT_EQ(answerer.seen, QStringList{QStringLiteral("warn|not find config file ") + copy});
    // After the refusal the configured path still names the copy that was looked for.
    EXPECT_EQ(wekCommon::getCfgFilePath(), copy);
}
