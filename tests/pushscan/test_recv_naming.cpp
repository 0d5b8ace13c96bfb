// Names of pushed files: the rule, the peer-chosen names that must not
// escape the output folder, and the JSON path reader the name comes from.
#include "pushhostfixture.h"
#include "qtPrinters.h"

#include "pushScan/pushScanName.h"
#include "pushScan/pushScanRecvFile.h"
#include "searchDevice/deviceInfoText.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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
        EXPECT_EQ(pushScanName::outputFileName(QString::fromUtf8(c.pushed), kNow), c.expected) << c.pushed;
    EXPECT_EQ(pushScanName::outputFileName(QStringLiteral("nul") + QChar(0) + QStringLiteral(".jpg"), kNow),
              kStamp + QStringLiteral(".jpg"));
    EXPECT_EQ(pushScanName::outputFileName(QStringLiteral("页面.jpg"), kNow), QStringLiteral("页面.jpg"));
}

// Characters that turn the text around them would let "gpj.exe" show as
// "exe.jpg", and line breaks would split a listed name: such a name is not
// used.
TEST(PushFileName, DirectionChangingAndLineBreakingCharactersGiveATimeStamp)
{
    const ushort refused[] = {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E,
                              0x2066, 0x2067, 0x2068, 0x2069, 0x2028, 0x2029, 0x0085};
    for (const ushort c : refused) {
        const QString pushed = QStringLiteral("scan") + QChar(c) + QStringLiteral("fdp.jpg");
        EXPECT_EQ(pushScanName::outputFileName(pushed, kNow), kStamp + QStringLiteral(".jpg")) << c;
    }
    // Neighbours that change no direction and break no line stay.
    for (const ushort c : {ushort(0x200D), ushort(0x2027), ushort(0x206A), ushort(0x05D0), ushort(0x061B)}) {
        const QString pushed = QStringLiteral("scan") + QChar(c) + QStringLiteral(".jpg");
        EXPECT_EQ(pushScanName::outputFileName(pushed, kNow), pushed) << c;
    }
}

// Pushed file names and device names follow one rule: every character the
// one refuses the other refuses too, but for the separators each text has
// of its own (folders and the name's dot; the device record's fields).
TEST(PushFileName, RefusesTheCharactersADeviceNameMayNotHold)
{
    const QString separators = QStringLiteral("/\\.;&");
    int refused = 0;
    for (int u = 0; u <= 0xFFFF; ++u) {
        const QChar c{ushort(u)};
        if (separators.contains(c) || c.isSurrogate())
            continue;
        const QString base = QStringLiteral("scan") + c + QStringLiteral("page");
        const bool deviceNameOk = deviceInfoText::isUsableName(base);
        const bool pushNameOk = pushScanName::outputFileName(base + QStringLiteral(".jpg"), kNow) == base + ".jpg";
        EXPECT_EQ(pushNameOk, deviceNameOk) << "U+" << QString::number(u, 16).toStdString();
        refused += !deviceNameOk;
    }
    // The controls, line and paragraph separators and direction marks.
    EXPECT_GT(refused, 60);
}

// Names the file system cannot hold take the time-stamp name, with room
// kept for the number a name in use gets.
TEST(PushFileName, NamesTooLongForTheFileSystemGiveATimeStamp)
{
    const struct
    {
        QString base;
        bool kept;
    } cases[] = {
        {QString(247, QLatin1Char('a')), true},   // 251 bytes with ".jpg", 255 with "_999"
        {QString(248, QLatin1Char('a')), false},
        {QString(300, QLatin1Char('a')), false},
        {QString(82, QChar(0x9875)), true},       // 3 bytes each: 246 + 4 + 4
        {QString(83, QChar(0x9875)), false},
    };
    for (const auto &c : cases) {
        const QString pushed = c.base + QStringLiteral(".jpg");
        EXPECT_EQ(pushScanName::outputFileName(pushed, kNow), c.kept ? pushed : kStamp + QStringLiteral(".jpg"))
            << c.base.size();
    }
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
        // Qt takes a path starting with ':' for a resource of its own.
        SimPushPlan::fileNameJson(QStringLiteral(":r.jpg")),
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
    EXPECT_TRUE(outFiles().contains(QStringLiteral(":r.jpg")));
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral(":*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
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

// No push of a usable frame goes unwritten: past the numbered forms of one
// name, and for a name the file system cannot hold, pushes take time-stamp
// names.
TEST_F(PushHostFixture, ManyPushesOfOneNameAndAnOverlongNameAllLand)
{
    ASSERT_TRUE(listen());
    constexpr int kPushes = 1100;
    const QByteArray data = pattern(16);
    for (int i = 0; i < kPushes; ++i)
        ASSERT_TRUE(push(plan(QStringLiteral("page.jpg"), data))) << i;
    ASSERT_TRUE(push(plan(QString(296, QLatin1Char('n')) + QStringLiteral(".pdf"), data)));

    const QStringList files = outFiles();
    EXPECT_EQ(files.size(), kPushes + 1);
    EXPECT_EQ(overs.size(), kPushes + 1);
    EXPECT_TRUE(notStored.isEmpty()) << notStored.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("page.jpg")));
    EXPECT_TRUE(files.contains(QStringLiteral("page_999.jpg")));
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d{3}(_\\d+)?\\.(jpg|pdf)$"));
    int stamped = 0;
    int stampedPdf = 0;
    for (const QString &name : files) {
        if (stamp.match(name).hasMatch()) {
            ++stamped;
            stampedPdf += name.endsWith(QStringLiteral(".pdf"));
        }
        EXPECT_EQ(QFileInfo(outPath(name)).size(), data.size()) << name.toStdString();
    }
    // page.jpg and page_1.jpg to page_999.jpg, then time stamps.
    EXPECT_EQ(stamped, kPushes - 1000 + 1);
    EXPECT_EQ(stampedPdf, 1);
}
