// The simulated device's command line: reply fields per request type.
#include "simcli.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace kivsim;

namespace {

SimCliOptions parse(const QStringList &args)
{
    return SimCli::parse(QStringList{QStringLiteral("kiv-simdevice")} + args);
}

TEST(SimCliReply, FieldsPerTypeAddUpAndLaterKeysWin)
{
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
    for (const char *rule : {R"({"DeviceName":"x"})", R"(0x0004{"a":1})", "0x0004:", R"(0x0004:[1,2])",
                             R"(0x0004:{"a":)", R"(any:{"a":1})", R"(0x10000:{"a":1})", R"(x:{"a":1})"}) {
        const SimCliOptions o = parse({QStringLiteral("--reply"), QString::fromLatin1(rule)});
        EXPECT_FALSE(o.error.isEmpty()) << rule;
    }
}

} // namespace
