// The zip packer: entry names and settings as python's zipfile reads them,
// streaming of large files, and the archive replaced only by a complete one.
#include "docTestUtil.h"

#include "ofd/zipCommon.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the same bytes for the same seed, so a failure recurs with the same data; each byte is
// drawn from 0..255.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(generator.bounded(256));
    return data;
}

// Fixture that packs the folder tree into out.zip, which sits beside the tree in a fresh temporary
// folder.
class ZipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        src = dir.filePath(QStringLiteral("tree"));
        zipPath = dir.filePath(QStringLiteral("out.zip"));
        // Every test starts with sub/empty, so each archive holds an empty folder entry.
        ASSERT_TRUE(QDir().mkpath(src + QStringLiteral("/sub/empty")));
    }

    // Packs src into zipPath, both encoded for the file system, and returns the packer's success.
    bool pack() { return packer.compressOutput(QFile::encodeName(src).constData(), QFile::encodeName(zipPath).constData()); }

    // Nothing but the archive itself is left beside it.
    QStringList leftovers() const
    {
        // Lists files only, so the source tree's folder is not counted.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("out.zip"));
        return names;
    }

    QTemporaryDir dir;
    QString src;
    QString zipPath;
    zipCommon packer;
};

TEST_F(ZipTest, TreeGivesItsEntriesWithoutLinksAndWithFixedSettings)
{
    ASSERT_TRUE(writeFileBytes(src + QStringLiteral("/a.txt"), "alpha\n"));
    ASSERT_TRUE(writeFileBytes(src + QStringLiteral("/sub/b.txt"), "beta\n"));
    // The link points at sub and must give neither an entry of its own nor a second copy of sub's
    // files.
    ASSERT_TRUE(QFile::link(src + QStringLiteral("/sub"), src + QStringLiteral("/link")));

    ASSERT_TRUE(pack());
    const ZipListing listing = listZip(zipPath);
    ASSERT_TRUE(listing.ok);

    QStringList sorted = listing.names();
    sorted.sort();
    // Folders are listed with a trailing slash, and the empty folder gets an entry of its own.
    EXPECT_EQ(sorted, (QStringList{"a.txt", "sub/", "sub/b.txt", "sub/empty/"}));
    // Depth first: a folder's entry is directly followed by its contents.
    const int folderAt = listing.names().indexOf(QStringLiteral("sub/"));
    ASSERT_GE(folderAt, 0);
    // Two entries must exist after sub/ before its contents are read.
    ASSERT_LE(folderAt + 2, listing.entries.size() - 1);
    QStringList contents = listing.names().mid(folderAt + 1, 2);
    contents.sort();
    EXPECT_EQ(contents, (QStringList{"sub/b.txt", "sub/empty/"}));

    for (const ZipEntryInfo &entry : listing.entries) {
        SCOPED_TRACE(entry.name.toStdString());
        // Method 8 (deflate), a fixed date of 1980-1 with day 0 as zipfile reports it, no external
        // attributes and no extra field, so the same tree always gives the same settings.
        EXPECT_EQ(entry.compressType, 8);
        EXPECT_EQ(entry.dateTime, (QVector<int>{1980, 1, 0, 0, 0, 0}));
        EXPECT_EQ(entry.externalAttr, 0);
        EXPECT_EQ(entry.extraLength, 0);
    }
    EXPECT_EQ(readZipEntry(zipPath, QStringLiteral("sub/b.txt")), QByteArray("beta\n"));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(ZipTest, FilesOfBlockSizeAndLargerRoundTrip)
{
    // Exactly 102400 bytes, and 3 * 102400 + 17 = 307217 bytes: one file ends on a block boundary,
    // the other spans three blocks plus a 17-byte tail.
    const QByteArray exact = randomBytes(102400, 1);
    const QByteArray larger = randomBytes(3 * 102400 + 17, 2);
    ASSERT_TRUE(writeFileBytes(src + QStringLiteral("/exact.bin"), exact));
    ASSERT_TRUE(writeFileBytes(src + QStringLiteral("/sub/larger.bin"), larger));
    // An empty file must give an empty entry.
    ASSERT_TRUE(writeFileBytes(src + QStringLiteral("/zero.bin"), QByteArray()));

    ASSERT_TRUE(pack());
    ASSERT_TRUE(listZip(zipPath).ok);
    EXPECT_EQ(readZipEntry(zipPath, QStringLiteral("exact.bin")), exact);
    EXPECT_EQ(readZipEntry(zipPath, QStringLiteral("sub/larger.bin")), larger);
    EXPECT_EQ(readZipEntry(zipPath, QStringLiteral("zero.bin")), QByteArray(""));
}

TEST_F(ZipTest, OldArchiveIsReplacedNotAppendedTo)
{
    ASSERT_TRUE(writeFileBytes(src + QStringLiteral("/first.txt"), "1"));
    ASSERT_TRUE(pack());
    // The second pack sees only second.txt, so an archive that had been appended to would still
    // hold first.txt.
    QFile::remove(src + QStringLiteral("/first.txt"));
    ASSERT_TRUE(writeFileBytes(src + QStringLiteral("/second.txt"), "2"));

    ASSERT_TRUE(pack());
    const ZipListing listing = listZip(zipPath);
    ASSERT_TRUE(listing.ok);
    EXPECT_FALSE(listing.names().contains(QStringLiteral("first.txt")));
    EXPECT_TRUE(listing.names().contains(QStringLiteral("second.txt")));
}

TEST_F(ZipTest, OldArchiveIsKeptWhenTheNewOneCannotBeWritten)
{
    const QByteArray old = "an earlier archive";
    // A plain file, used as a source that is not a folder.
    ASSERT_TRUE(writeFileBytes(dir.filePath(QStringLiteral("plain.txt")), "not a folder"));
    // Sources that cannot be listed: a missing folder, a file.
    for (const QString &source : {dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("plain.txt"))}) {
        SCOPED_TRACE(source.toStdString());
        // The old archive is written afresh for each source.
        ASSERT_TRUE(writeFileBytes(zipPath, old));
        src = source;
        EXPECT_FALSE(pack());
        EXPECT_EQ(readFileBytes(zipPath), old);
        // No temporary archive is left beside the old one.
        EXPECT_EQ(leftovers(), QStringList{QStringLiteral("plain.txt")});
    }
}

TEST_F(ZipTest, ArchiveInAMissingFolderIsNotMade)
{
    // The archive's folder does not exist and is not made.
    zipPath = dir.filePath(QStringLiteral("no/such/out.zip"));
    EXPECT_FALSE(pack());
    EXPECT_FALSE(QFile::exists(zipPath));
}

} // namespace
