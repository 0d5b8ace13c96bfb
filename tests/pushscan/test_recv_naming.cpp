// Names of pushed files: the rule, the peer-chosen names that must not
// escape the output folder, and the JSON path reader the name comes from.
#include "pushhostfixture.h"

#include "pushScan/pushScanRecvFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <iterator>

using namespace kivsim;

namespace {

const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9, 10));
const QString kStamp = QStringLiteral("2024-05-06_07-08-09-010");

} // namespace

TEST(PushFileName, PlainNamesKeepBaseAndTypeOthersGetATimeStamp)
{
    const struct
    {
        const char *pushed;
        QString expected;
    } cases[] = {
        {"page.jpg", QStringLiteral("page.jpg")},
        {"a/b/page.jpg", QStringLiteral("page.jpg")},
        {"SCAN.PDF", QStringLiteral("SCAN.PDF")},
        {"scan.tiff", QStringLiteral("scan.tiff")},
        {"doc.ofd", QStringLiteral("doc.ofd")},
        {"../../x.jpg", QStringLiteral("x.jpg")},
        {"/etc/passwd.jpg", QStringLiteral("passwd.jpg")},
        {"page.one.pdf", kStamp + QStringLiteral(".pdf")},
        {"p./sub/q", kStamp},
        {"", kStamp},
        {".jpg", kStamp + QStringLiteral(".jpg")},
        {"..", kStamp},
        {"x.desktop", kStamp},
        {"x.sh.jpg", kStamp + QStringLiteral(".jpg")},
        {"noext", kStamp},
        {"a\\b.jpg", kStamp + QStringLiteral(".jpg")},
        {"tab\there.png", kStamp + QStringLiteral(".png")},
        {"dir/", kStamp},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pushScanRecvFile::outputFileName(QString::fromUtf8(c.pushed), kNow), c.expected) << c.pushed;
    EXPECT_EQ(pushScanRecvFile::outputFileName(QStringLiteral("nul") + QChar(0) + QStringLiteral(".jpg"), kNow),
              kStamp + QStringLiteral(".jpg"));
    EXPECT_EQ(pushScanRecvFile::outputFileName(QStringLiteral("页面.jpg"), kNow), QStringLiteral("页面.jpg"));
}

TEST(PushFileName, JsonPathReader)
{
    const QString json = QStringLiteral(
        R"({"FileName":"a.jpg","n":1234567,"f":0.5,"b":true,"o":{"in":{"v":"deep"}},"arr":[1],"nul":null})");
    const struct
    {
        const char *path;
        const char *expected;
    } cases[] = {
        {"FileName", "a.jpg"}, {"/FileName/", "a.jpg"}, {"n", "1.23457e+06"}, {"f", "0.5"},
        {"b", "true"},         {"o/in/v", "deep"},      {"o//in/v", "deep"},  {"o/missing/v", ""},
        {"o", ""},             {"arr", ""},             {"nul", ""},          {"FileName/x", ""},
        {"", ""},              {"none", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pushScanRecvFile::ParseJsonValue(json, QString::fromLatin1(c.path)), QString::fromLatin1(c.expected))
            << c.path;
    EXPECT_EQ(pushScanRecvFile::ParseJsonValue(QStringLiteral("{bad"), QStringLiteral("FileName")), QString());
}

// Whatever the device names the file, it lands as a new, non-executable
// file directly in the output folder and nowhere else.
TEST_F(PushHostFixture, HostileNamesStayDirectChildrenOfTheOutputFolder)
{
    ASSERT_TRUE(listen());
    const QByteArray jsons[] = {
        SimPushPlan::fileNameJson(QStringLiteral("../../x.jpg")),
        SimPushPlan::fileNameJson(QStringLiteral("/etc/passwd.jpg")),
        SimPushPlan::fileNameJson(QStringLiteral("p./sub/q")),
        SimPushPlan::fileNameJson(QString()),
        QByteArray("{}"),
        SimPushPlan::fileNameJson(QStringLiteral("x.desktop")),
        SimPushPlan::fileNameJson(QStringLiteral("..\\..\\y.jpg")),
        QByteArray("{\"FileName\":17}"),
    };
    for (const QByteArray &json : jsons) {
        SimPushPlan p = plan(QString(), pattern(64));
        p.json = json;
        ASSERT_TRUE(push(p)) << json.constData();
    }
    EXPECT_EQ(overs.size(), int(std::size(jsons)));
    const QFileInfoList made = QDir(outDir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                          | QDir::NoDotAndDotDot);
    EXPECT_EQ(made.size(), int(std::size(jsons)));
    for (const QFileInfo &f : made) {
        EXPECT_TRUE(f.isFile() && !f.isSymLink()) << f.fileName().toStdString();
        EXPECT_EQ(f.absolutePath(), QDir(outDir).absolutePath());
        EXPECT_FALSE(f.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser))
            << f.fileName().toStdString();
        EXPECT_EQ(f.size(), 64);
    }
    for (const QString &path : overs)
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(outDir).absolutePath());
    // Nothing beside the output folder, nothing in the file system's root.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("out")});
    EXPECT_TRUE(outFiles().contains(QStringLiteral("x.jpg")));
    EXPECT_TRUE(outFiles().contains(QStringLiteral("passwd.jpg")));
}

TEST_F(PushHostFixture, ALinkInTheWayIsNotFollowed)
{
    ASSERT_TRUE(listen());
    const QString outside = tmp.filePath(QStringLiteral("outside.jpg"));
    ASSERT_TRUE(QFile::link(outside, outPath(QStringLiteral("page.jpg"))));
    ASSERT_TRUE(push(plan(QStringLiteral("page.jpg"), pattern(20))));
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_EQ(outFile(QStringLiteral("page_1.jpg")), pattern(20));
}
