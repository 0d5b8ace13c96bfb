// A scan that stops part-way because its folder fills up: the pages stored
// before stay in the folder, and the box names them beside the cause.
#include "scanWindowFixture.h"

#include "../support/scratchMount.h"

#include <QDir>
#include <cerrno>
#include <cstring>

using Access = MainWindowScanTestAccess;

namespace {
constexpr int kPageBytes = 200 * 1024;

// Three pages of kPageBytes each; the folder takes two of them.
kivsim::SimScanScript threeLargePages()
{
    kivsim::SimScanScript s = ScanWindowFixture::jpegScript(0);
    for (int i = 1; i <= 3; ++i)
        s.files.append(kivsim::SimServedFile::fromData(QStringLiteral("page_%1.jpg").arg(i),
                                                       QByteArray(kPageBytes, char('a' + i))));
    return s;
}
} // namespace

class ScanRoom : public ScanWindowFixture
{
};

TEST_F(ScanRoom, TheBoxNamesThePagesStoredBeforeTheDiskFilledUp)
{
    ScratchMount disk(20);
    if (!disk.isReady())
        GTEST_SKIP() << disk.whyNot().toStdString();
    ASSERT_TRUE(disk.fill(2 * kPageBytes + kPageBytes / 2));
    device->setScanScript(threeLargePages());
    Access::outPutPath(*window) = disk.path();

    Access::clickScan(*window);

    QStringList stored = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    stored.removeAll(QStringLiteral(".filler"));
    ASSERT_EQ(stored.size(), 2) << stored.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(boxes->seen.size(), 1) << boxes->seen.join(QLatin1Char('\n')).toStdString();
    const QString box = boxes->seen.first();
    EXPECT_TRUE(box.startsWith(QStringLiteral("tip|errcode:4096 info:The scanned file could not be saved on this "
                                              "computer: ")
                               + QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << box.toStdString();
    EXPECT_TRUE(box.endsWith(QStringLiteral(" (") + disk.path() + QStringLiteral(")\nPages stored before it stopped: ")
                             + stored.join(QStringLiteral(", "))))
        << box.toStdString();
    EXPECT_EQ(boxes->icons, QVector<QMessageBox::Icon>{QMessageBox::Warning});
    // Each stored page is whole.
    for (const QString &name : stored)
        EXPECT_EQ(QFileInfo(disk.path() + QLatin1Char('/') + name).size(), kPageBytes) << name.toStdString();
}
