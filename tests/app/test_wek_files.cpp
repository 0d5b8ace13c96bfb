// File helpers and scan-file lists of wekCommon.
#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Each test gets a fresh temporary directory, and the helpers build every path inside it.
class WekFilesTest : public ::testing::Test
{
protected:
    // The assertion ends the test if the temporary directory could not be made, so no test writes
    // outside it.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &relative) const { return dir.filePath(relative); }
    // Missing parent folders are made first. If the open fails, no file is written, but the path
    // is still returned.
    QString write(const QString &relative, const QByteArray &content)
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return full;
    }
    static QByteArray read(const QString &full)
    {
        QFile file(full);
        // An absent file reads as the "<missing>" marker. A check that expects real content then
        // fails visibly instead of matching an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

TEST_F(WekFilesTest, CopyToFileOrFolderDestination)
{
    const QString src = write(QStringLiteral("in/a.txt"), "new");

    // Existing destination file: replaced only with cover set.
    const QString dstFile = write(QStringLiteral("out/b.txt"), "old");
    // With cover false, an existing target file is refused and keeps its old content. With cover
    // true it is overwritten.
    EXPECT_FALSE(wekCommon::copyFileToPath(src, dstFile, false));
    EXPECT_EQ(read(dstFile), QByteArray("old"));
    EXPECT_TRUE(wekCommon::copyFileToPath(src, dstFile, true));
    EXPECT_EQ(read(dstFile), QByteArray("new"));

    // Folder holding a file of the same name: replaced even without cover.
    write(QStringLiteral("out/a.txt"), "old");
    // A folder destination takes the source's file name. A file of that name already there is
    // expected to be replaced even with cover false.
    EXPECT_TRUE(wekCommon::copyFileToPath(src, path(QStringLiteral("out")), false));
    EXPECT_EQ(read(path(QStringLiteral("out/a.txt"))), QByteArray("new"));

    // Backslash separators and a trailing separator.
    const QString backslashed = path(QStringLiteral("win")).replace(QLatin1Char('/'), QLatin1Char('\\')) + "\\";
    QDir().mkpath(path(QStringLiteral("win")));
    EXPECT_TRUE(wekCommon::copyFileToPath(src, backslashed, false));
    EXPECT_EQ(read(path(QStringLiteral("win/a.txt"))), QByteArray("new"));
}

TEST_F(WekFilesTest, CopyOntoItselfChangesNothing)
{
    const QString src = write(QStringLiteral("a.txt"), "same");
    // Copying a file onto itself, directly or through its own folder, reports success and leaves
    // the content unchanged.
    EXPECT_TRUE(wekCommon::copyFileToPath(src, src, true));
    EXPECT_TRUE(wekCommon::copyFileToPath(src, dir.path(), false));
    EXPECT_EQ(read(src), QByteArray("same"));
}

TEST_F(WekFilesTest, CopyCreatesOneMissingFolderLevelOnly)
{
    const QString src = write(QStringLiteral("a.txt"), "x");
    // One missing last folder is created. With two missing levels ("no/parent") the copy fails and
    // creates nothing, not even "no".
    EXPECT_TRUE(wekCommon::copyFileToPath(src, path(QStringLiteral("made")), false));
    EXPECT_EQ(read(path(QStringLiteral("made/a.txt"))), QByteArray("x"));
    EXPECT_FALSE(wekCommon::copyFileToPath(src, path(QStringLiteral("no/parent")), false));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("no"))));
}

TEST_F(WekFilesTest, CopyRefusesMissingSourceAndEmptyDestination)
{
    const QString dst = write(QStringLiteral("out/keep.txt"), "keep");
    EXPECT_FALSE(wekCommon::copyFileToPath(path(QStringLiteral("none.txt")), dst, true));
    EXPECT_EQ(read(dst), QByteArray("keep"));
    const QString src = write(QStringLiteral("a.txt"), "x");
    // Root and an empty path are both refused as destinations.
    EXPECT_FALSE(wekCommon::copyFileToPath(src, QStringLiteral("/"), false));
    EXPECT_FALSE(wekCommon::copyFileToPath(src, QString(), false));
}

TEST_F(WekFilesTest, CoverStopsAtFirstExistingTarget)
{
    const QVector<QString> files = {write(QStringLiteral("in/1.jpg"), "1"), write(QStringLiteral("in/2.jpg"), "2"),
                                    write(QStringLiteral("in/3.jpg"), "3")};
    write(QStringLiteral("out/2.jpg"), "old");
    // Files are copied in order until the first existing target when cover is false. Here 1.jpg is
    // copied, 2.jpg keeps "old", 3.jpg is never reached, and false is returned.
    EXPECT_FALSE(wekCommon::coverFileToPath(files, path(QStringLiteral("out")), false));
    EXPECT_EQ(read(path(QStringLiteral("out/1.jpg"))), QByteArray("1"));
    EXPECT_EQ(read(path(QStringLiteral("out/2.jpg"))), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out/3.jpg"))));

    EXPECT_TRUE(wekCommon::coverFileToPath(files, path(QStringLiteral("out")), true));
    EXPECT_EQ(read(path(QStringLiteral("out/2.jpg"))), QByteArray("2"));
    // Unlike copyFileToPath, this creates a destination three missing levels deep.
    EXPECT_TRUE(wekCommon::coverFileToPath(files, path(QStringLiteral("deep/new/dir")), false));
    EXPECT_FALSE(wekCommon::coverFileToPath(files, QString(), false));
}

TEST_F(WekFilesTest, ClearDirKeepsHiddenEntriesAndNeverFollowsLinks)
{
    const QString outside = write(QStringLiteral("outside/keep.txt"), "keep");
    write(QStringLiteral("box/a.txt"), "a");
    write(QStringLiteral("box/sub/b.txt"), "b");
    write(QStringLiteral("box/held/.hidden"), "h");
    write(QStringLiteral("box/.top"), "t");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("box/linkdir"))));
    ASSERT_TRUE(QFile::link(outside, path(QStringLiteral("box/linkfile"))));

    // Plain files and subfolders go. A folder holding a hidden file stays, and so does a hidden
    // top-level entry. Both links are removed as links, so the files they point to survive.
    EXPECT_TRUE(wekCommon::clearDir(path(QStringLiteral("box"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("box/a.txt"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("box/sub"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("box/held/.hidden"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("box/.top"))));
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("box/linkdir"))).isSymLink());
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("box/linkfile"))).isSymLink());
    EXPECT_EQ(read(outside), QByteArray("keep"));

    // An empty path or a missing folder returns false.
    EXPECT_FALSE(wekCommon::clearDir(QString()));
    EXPECT_FALSE(wekCommon::clearDir(path(QStringLiteral("missing"))));
}

TEST_F(WekFilesTest, ScanListsFollowScansIdMergeAndClear)
{
    // The scan lists are process-wide state, so they are emptied before the test starts.
    wekCommon::clearScanFilePath();
    const QString a = write(QStringLiteral("a.jpg"), "a");
    const QString b = write(QStringLiteral("b.JPG"), "b");
    const QString c = write(QStringLiteral("c.jpeg"), "c");
    const QString d = write(QStringLiteral("d.pdf"), "d");
    const QString bare = write(QStringLiteral("jpg"), "e");
    // getScanFilePaths keeps every path in order. getScanJpgFiles keeps only lower-case ".jpg" and
    // ".jpeg" names, so b.JPG, d.pdf and the bare "jpg" are left out.
    wekCommon::saveScanFilePath(QVector<QString>{a, b, c, d, bare});
    EXPECT_EQ(wekCommon::getScanFilePaths(), (QVector<QString>{a, b, c, d, bare}));
    EXPECT_EQ(wekCommon::getScanJpgFiles(), (QVector<QString>{a, c}));

    // ID-card merge: the last two pictures give way to the merged one.
    const QString third = write(QStringLiteral("e.jpg"), "e");
    // This save appends, so the picture list becomes a, c, e. saveIDScanFilePath then swaps the
    // last two (c and e) for the merged picture, giving a, merged.
    wekCommon::saveScanFilePath(QVector<QString>{third});
    const QString merged = write(QStringLiteral("id.jpg"), "m");
    wekCommon::saveIDScanFilePath(merged);
    EXPECT_EQ(wekCommon::getScanJpgFiles(), (QVector<QString>{a, merged}));

    // Clear deletes the recorded pictures only.
    wekCommon::clearScanFilePath();
    EXPECT_TRUE(wekCommon::getScanFilePaths().isEmpty());
    EXPECT_TRUE(wekCommon::getScanJpgFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(merged));
    EXPECT_TRUE(QFileInfo::exists(d));
    EXPECT_TRUE(QFileInfo::exists(third));

    // With fewer than two pictures the merge changes nothing.
    wekCommon::saveScanFilePath(QVector<QString>{c});
    wekCommon::saveIDScanFilePath(merged);
    EXPECT_EQ(wekCommon::getScanJpgFiles(), (QVector<QString>{c}));
    wekCommon::clearScanFilePath();
}

TEST_F(WekFilesTest, ManualPassListsAppendAndEmpty)
{
    // Non-empty lists are appended (2 + 1 = 3 entries). An empty list empties it.
    wekCommon::saveScanManualFilePathFirst({QStringLiteral("1.jpg"), QStringLiteral("2.pdf")});
    wekCommon::saveScanManualFilePathFirst({QStringLiteral("3.jpg")});
    EXPECT_EQ(wekCommon::getManualFilePathFirst().size(), 3);
    wekCommon::saveScanManualFilePathFirst({});
    EXPECT_TRUE(wekCommon::getManualFilePathFirst().isEmpty());
}

TEST_F(WekFilesTest, DeleteHelpersSkipMissingFiles)
{
    const QString a = write(QStringLiteral("a.jpg"), "a");
    // Missing paths are skipped and the rest are deleted. clearVecFiles still returns true when an
    // entry is missing.
    wekCommon::delFiles({a, path(QStringLiteral("missing.jpg"))});
    EXPECT_FALSE(QFileInfo::exists(a));
    const QString b = write(QStringLiteral("b.jpg"), "b");
    EXPECT_TRUE(wekCommon::clearVecFiles({path(QStringLiteral("missing.jpg")), b}));
    EXPECT_FALSE(QFileInfo::exists(b));
}
