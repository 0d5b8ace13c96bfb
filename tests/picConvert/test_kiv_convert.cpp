// kiv-convert run as a separate process: its JSON result, and read-only
// folders as a user without root's rights.
#include "convertFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace fixtures;

namespace {
const QString kTool = QStringLiteral(KIV_CONVERT_EXE);

struct ToolRun
{
    int exitCode = -1;
    QJsonObject json;
    QString errors;
};

ToolRun runTool(const QStringList &args, bool asOtherUser = false)
{
    QString program = kTool;
    QStringList all = args;
    if (asOtherUser && geteuid() == 0) {
        // nobody: read-only folders are read-only for it.
        program = QStringLiteral("setpriv");
        all = QStringList({"--reuid=65534", "--regid=65534", "--clear-groups", "--", kTool}) + args;
    }
    ToolRun result;
    const QString out = run(program, all, &result.exitCode, &result.errors);
    result.json = QJsonDocument::fromJson(out.toUtf8()).object();
    return result;
}

QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list.append(item.toString());
    return list;
}

int boxLines(const QString &errors, const QString &text)
{
    return errors.count(QStringLiteral("box: write File|") + text);
}
} // namespace

TEST(KivConvert, PrintsResultOutAndDst)
{
    QTemporaryDir dir;
    const QString tif = writeTiff(dir.filePath("scan.tif"), QVector<QSize>(2, QSize(30, 40)), {Qt::red, Qt::blue});
    ToolRun r = runTool({"tiff2jpg", tif});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.json.value("result").toBool());
    EXPECT_EQ(strings(r.json.value("out")), QStringList({dir.filePath("scan_1.jpg"), dir.filePath("scan_2.jpg")}));
    EXPECT_EQ(r.json.value("dst").toString(), "");

    r = runTool({"pdf", "--size", "legal", dir.filePath("scan_1.jpg"), dir.filePath("scan_2.jpg")});
    EXPECT_TRUE(r.json.value("result").toBool());
    EXPECT_EQ(r.json.value("dst").toString(), dir.filePath("scan_1.pdf"));
    EXPECT_EQ(pdfPageSizes(dir.filePath("scan_1.pdf")), QVector<QSizeF>(2, QSizeF(612, 1008)));

    r = runTool({"page", "--index", "1", "--save", dir.filePath("page.png"), tif});
    EXPECT_TRUE(r.json.value("result").toBool());
    EXPECT_TRUE(near(QImage(dir.filePath("page.png")).pixelColor(5, 5), Qt::blue));

    r = runTool({"tiffscale", "--factor", "3", tif});
    EXPECT_TRUE(r.json.value("result").toBool());
    EXPECT_EQ(QImage(tif).size(), QSize(90, 120));

    r = runTool({"pdfscale", "--factor", "2", tif});
    EXPECT_TRUE(r.json.value("result").toBool());
    EXPECT_EQ(r.json.value("dst").toString(), dir.filePath("scan.pdf"));

    r = runTool({"jpegscale", dir.filePath("missing.jpg")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.json.value("result").toBool());

    EXPECT_EQ(runTool({"rotate", tif}).exitCode, 2);
    EXPECT_EQ(runTool({"pdf", "--factor"}).exitCode, 2);
}

TEST(KivConvert, ReadOnlyFolderAsAnotherUser)
{
    if (geteuid() == 0 && !haveProgram("setpriv"))
        GTEST_SKIP() << "setpriv is needed to run as another user";
    // The build folder must be reachable for that user (usage error: 2).
    if (runTool({}, true).exitCode != 2)
        GTEST_SKIP() << "kiv-convert cannot be started as another user from this folder";
    QTemporaryDir base;
    QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString ro = base.filePath("ro");
    ASSERT_TRUE(QDir(base.path()).mkdir("ro"));
    const QString p1 = writeJpeg(ro + "/p1.jpg", QSize(40, 50), Qt::red);
    const QString p2 = writeJpeg(ro + "/p2.jpg", QSize(40, 50), Qt::blue);
    writeFile(ro + "/p1.pdf", "older document");
    const QByteArray p1Bytes = readFile(p1);
    ASSERT_TRUE(QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::ExeOther));
    const QStringList before = folderEntries(ro);

    ToolRun r = runTool({"pdf", "--size", "a4", p1, p2}, true);
    EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
    EXPECT_FALSE(r.json.value("result").toBool());
    EXPECT_EQ(r.json.value("dst").toString(), ro + "/p1.pdf");
    EXPECT_EQ(boxLines(r.errors, "Cannot open file:\n" + ro + "/p1.pdf"), 1) << r.errors.toStdString();
    EXPECT_EQ(readFile(ro + "/p1.pdf"), QByteArray("older document"));

    r = runTool({"jpegscale", "--factor", "2", p1}, true);
    EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
    EXPECT_EQ(readFile(p1), p1Bytes);
    EXPECT_EQ(folderEntries(ro), before);

    QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
