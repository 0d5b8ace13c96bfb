// A converter's result file under its hidden temporary name: the name tells
// the process that writes it; a new conversion of the target removes what a
// process that no longer runs left, and nothing else; a signal that ends the
// process at once removes the temporaries still being written.
#include "convertFixtures.h"
#include "endedProcess.h"

#include "common/hiddenTemporaries.h"
#include "picConvert/stagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace fixtures;

namespace {

struct LeftBehind
{
    const char *what;
    QString name;
    bool link;
    bool removed;
};

} // namespace

TEST(StagedFile, TemporaryNameTellsItsProcess)
{
    QTemporaryDir dir;
    picconv::StagedFile file(dir.filePath(QStringLiteral("page.jpg")));
    ASSERT_TRUE(file.create());
    const QString name = QFileInfo(file.workPath()).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral(".page.jpg.%1-").arg(::getpid()))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".part"))) << name.toStdString();
}

// A writer that adds its own extension to the name it is given gets a
// temporary with that ending, and the ended processes' temporaries of that
// ending are the ones its create removes.
TEST(StagedFile, AnEndingOfItsOwnIsKeptAndSwept)
{
    QTemporaryDir dir;
    const QString dead = QString::number(endedProcess());
    const QString sameEnding = QStringLiteral(".page.pdf.%1-abcdefgh.part.pdf").arg(dead);
    const QString plainEnding = QStringLiteral(".page.pdf.%1-abcdefgh.part").arg(dead);
    writeFile(dir.filePath(sameEnding), "left");
    writeFile(dir.filePath(plainEnding), "left");
    picconv::StagedFile file(dir.filePath(QStringLiteral("page.pdf")), QStringLiteral(".part.pdf"));
    ASSERT_TRUE(file.create());
    const QString name = QFileInfo(file.workPath()).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral(".page.pdf.%1-").arg(::getpid()))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".part.pdf"))) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(sameEnding)));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(plainEnding)));
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("page.pdf"))));
}

TEST(StagedFile, CreateRemovesOnlyWhatEndedProcessesLeftOfItsTarget)
{
    QTemporaryDir dir;
    const QString dead = QString::number(endedProcess());
    const QString own = QString::number(::getpid());
    const std::vector<LeftBehind> cases = {
        {"an ended process's", QStringLiteral(".page.jpg.%1-abcdefgh.part").arg(dead), false, true},
        {"this process's", QStringLiteral(".page.jpg.%1-abcdefgh.part").arg(own), false, false},
        {"a running process's", QStringLiteral(".page.jpg.1-abcdefgh.part"), false, false},
        {"another target's", QStringLiteral(".page.jpg2.%1-abcdefgh.part").arg(dead), false, false},
        {"a link named so", QStringLiteral(".page.jpg.%1-linklink.part").arg(dead), true, false},
        {"one without a process", QStringLiteral(".page.jpg.abcdefgh.part"), false, false},
        {"an older file kept aside", QStringLiteral(".page.jpg.%1-abcdefgh.old").arg(dead), false, false},
    };
    writeFile(dir.filePath(QStringLiteral("elsewhere.txt")), "keep");
    for (const LeftBehind &c : cases) {
        if (c.link)
            ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere.txt")), dir.filePath(c.name)));
        else
            writeFile(dir.filePath(c.name), "left");
    }

    picconv::StagedFile file(dir.filePath(QStringLiteral("page.jpg")));
    ASSERT_TRUE(file.create());
    for (const LeftBehind &c : cases)
        EXPECT_EQ(QFileInfo(dir.filePath(c.name)).exists() || QFileInfo(dir.filePath(c.name)).isSymLink(), !c.removed)
            << c.what;
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("elsewhere.txt"))), QByteArray("keep"));
}

TEST(StagedFile, ASignalsEndRemovesItsTemporaryButNotItsResult)
{
    QTemporaryDir dir;
    picconv::StagedFile written(dir.filePath(QStringLiteral("done.jpg")));
    ASSERT_TRUE(written.create());
    ASSERT_TRUE(written.commit());
    picconv::StagedFile writing(dir.filePath(QStringLiteral("half.jpg")));
    ASSERT_TRUE(writing.create());
    const QString temporary = writing.workPath();

    hiddenTemporaries::removeAllNow();
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("done.jpg"))));
}
