// The report body: compact JSON, strings only, members in order; reading
// it back passes over members of the wrong type.
#include "pushScan/KivMfpTcpHeartSendParam.h"
#include "pushScan/kivJsonComn.h"

#include <gtest/gtest.h>

// Even from "{}", all three members are written as empty strings, in a fixed order. The quote and
// backslash are escaped, and ü is written as it is.
TEST(HeartBody, WritesThreeStringMembersWithoutWhitespace)
{
    KivMfpTcpHeartSendParam p(QStringLiteral("{}"));
    EXPECT_EQ(p.ToJson(), QStringLiteral(R"({"DeviceName":"","Mac":"","PushFilePort":""})"));
    p.DeviceName = QStringLiteral("pc \"one\"\\ü");
    p.Mac = QStringLiteral("02:FC:00:00:00:01");
    p.PushFilePort = QStringLiteral("40001");
    EXPECT_EQ(p.ToJson(),
              QStringLiteral(R"({"DeviceName":"pc \"one\"\\ü","Mac":"02:FC:00:00:00:01","PushFilePort":"40001"})"));
}

TEST(HeartBody, ReadsStringsOnlyAndStaysEmptyOnBadText)
{
    // DeviceName appears twice: the numeric one is passed over and the string one kept. The
    // unknown "X" member is ignored.
    const KivMfpTcpHeartSendParam p(
        QStringLiteral(R"({"DeviceName":5,"DeviceName":"pc","Mac":"","PushFilePort":"7","X":"y"})"));
    EXPECT_EQ(p.DeviceName, QStringLiteral("pc"));
    EXPECT_EQ(p.Mac, QString());
    EXPECT_EQ(p.PushFilePort, QStringLiteral("7"));

    // Empty text, an unclosed brace, an array and a cut-off object all leave every member empty.
    for (const char *bad : {"", "{", "[1,2]", "{\"Mac\":\"a\""}) {
        const KivMfpTcpHeartSendParam q(QString::fromLatin1(bad));
        EXPECT_TRUE(q.DeviceName.isEmpty() && q.Mac.isEmpty() && q.PushFilePort.isEmpty()) << bad;
    }
}

TEST(HeartBody, ReadersCountMissingBytesAsZero)
{
    // The readers are little-endian. GetUint16 at 2 has one byte left and reads 0x0003; GetUint32
    // at 5 lies wholly past the end and reads 0.
    QByteArray bytes("\x01\x02\x03", 3);
    EXPECT_EQ(kivJsonComn::GetUint16(bytes, 0), 0x0201);
    EXPECT_EQ(kivJsonComn::GetUint16(bytes, 2), 0x0003);
    EXPECT_EQ(kivJsonComn::GetUint32(bytes, 0), 0x00030201u);
    EXPECT_EQ(kivJsonComn::GetUint32(bytes, 5), 0u);
}
