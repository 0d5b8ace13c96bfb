// The simulated device's command line: reply fields per request type, the
// pages it scans.
#include "simcli.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace kivsim;

namespace {

// Prepends a program name so the given arguments are parsed as if they followed argv[0].
SimCliOptions parse(const QStringList &args)
{
    return SimCli::parse(QStringList{QStringLiteral("kiv-simdevice")} + args);
}

TEST(SimCliReply, FieldsPerTypeAddUpAndLaterKeysWin)
{
    // The first two rules use 0x0004 and 4, which the test expects to name one request type. Their
    // objects merge key by key: DeviceName becomes the later M2, TraySelect from the first rule
    // stays, and LocalIp from the second is added. That leaves two request types in all.
    const SimCliOptions o = parse({QStringLiteral("--reply"), QStringLiteral(R"(0x0004:{"DeviceName":"M1X","TraySelect":3})"),
                                   QStringLiteral("--reply"), QStringLiteral(R"(4:{"DeviceName":"M2","LocalIp":"127.0.0.1"})"),
                                   QStringLiteral("--reply"), QStringLiteral(R"(0x0006:{"DeviceState":"error"})")});
    ASSERT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    ASSERT_EQ(o.replyFields.size(), 2);
    const QJsonObject config = o.replyFields.value(0x0004);
    EXPECT_EQ(config.value(QStringLiteral("DeviceName")).toString(), QStringLiteral("M2"));
    EXPECT_EQ(config.value(QStringLiteral("TraySelect")).toInt(), 3);
    EXPECT_EQ(config.value(QStringLiteral("LocalIp")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(o.replyFields.value(0x0006).value(QStringLiteral("DeviceState")).toString(), QStringLiteral("error"));
}

TEST(SimCliReply, MalformedRulesAreRefused)
{
    // Each rule lacks something a rule needs: a type, the colon, any JSON, an object rather than
    // an array, complete JSON, a numeric type, a type within 16 bits (0x10000 is one past 0xFFFF),
    // or a readable type.
    for (const char *rule : {R"({"DeviceName":"x"})", R"(0x0004{"a":1})", "0x0004:", R"(0x0004:[1,2])",
                             R"(0x0004:{"a":)", R"(any:{"a":1})", R"(0x10000:{"a":1})", R"(x:{"a":1})"}) {
        const SimCliOptions o = parse({QStringLiteral("--reply"), QString::fromLatin1(rule)});
        EXPECT_FALSE(o.error.isEmpty()) << rule;
    }
}

TEST(SimCliPages, SamplePagesWithoutAFolderAndAClearErrorForAMissingOne)
{
    // With no arguments the command line falls back to three built-in sample pages, delivered in
    // whatever format a scan asks for.
    const SimCliOptions samples = parse({});
    ASSERT_TRUE(samples.error.isEmpty()) << samples.error.toStdString();
    ASSERT_EQ(samples.script.files.size(), 3);
    EXPECT_EQ(samples.script.files[0].name, QStringLiteral("page_1.jpg"));
    EXPECT_EQ(samples.script.delivery, SimDelivery::AsAsked);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile page(folder.filePath(QStringLiteral("p.png")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("not a picture");
    page.close();
    // The folder's one file is not a picture, but it is still taken as a page. The problem is only
    // reported, by file name, in the notes.
    const SimCliOptions given = parse({QStringLiteral("--files"), folder.path()});
    ASSERT_TRUE(given.error.isEmpty()) << given.error.toStdString();
    ASSERT_EQ(given.script.files.size(), 1);
    // Told at once that no document can be made of it.
    EXPECT_TRUE(given.notes.join('\n').contains(QStringLiteral("p.png: "))) << given.notes.join('\n').toStdString();
    EXPECT_EQ(parse({QStringLiteral("--files"), folder.path(), QStringLiteral("--deliver"), QStringLiteral("served")})
                  .script.delivery,
              SimDelivery::AsServed);

    for (const QStringList &wrong : {QStringList{QStringLiteral("--files"), folder.filePath(QStringLiteral("missing"))},
                                     QStringList{QStringLiteral("--deliver"), QStringLiteral("pdf")}})
        EXPECT_FALSE(parse(wrong).error.isEmpty()) << wrong.join(' ').toStdString();
}

} // namespace
