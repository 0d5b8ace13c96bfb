// KivUtil: byte readers, typed JSON getters, path lookup and small helpers.
#include "kivutil.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Reads are little-endian, and any byte outside the array counts as zero: aa55 at index -1 takes
// byte -1 as 0 and byte 0 as aa, giving 0xAA00; 010280 at -2 for 32 bits gives 00 00 01 02, read
// as 0x02010000.
TEST(KivUtilBytes, LittleEndianWithOutOfRangeBytesAsZero)
{
    QByteArray magic = QByteArray::fromHex("aa55");
    QByteArray ff = QByteArray::fromHex("ffffffff");
    QByteArray three = QByteArray::fromHex("010280");
    struct Case {
        QByteArray *bytes;
        int index;
        int width;
        quint32 expected;
    } cases[] = {
        {&magic, 0, 16, 0x55AA}, {&magic, 1, 16, 0x0055}, {&magic, 2, 16, 0},   {&magic, -1, 16, 0xAA00},
        {&ff, 0, 32, 0xFFFFFFFFu}, {&three, 0, 32, 0x00800201u}, {&three, 2, 8, 0x80}, {&three, -2, 32, 0x02010000u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes->toHex().constData() << " @" << c.index << " w" << c.width);
        const quint32 got = c.width == 8    ? KivUtil::GetUint8(*c.bytes, c.index)
                            : c.width == 16 ? KivUtil::GetUint16(*c.bytes, c.index)
                                            : KivUtil::GetUint32(*c.bytes, c.index);
        EXPECT_EQ(got, c.expected);
    }
}

rapidjson::Document parse(const char *text)
{
    rapidjson::Document d;
    d.Parse(text);
    return d;
}

TEST(KivUtilJson, FirstMemberOfTheRightTypeWins)
{
    // 5.0 is not an integer, so the second k, 7, is taken; 4294967296 does not fit an int and
    // gives the default; keys are case-sensitive; a top-level array gives the default; an embedded
    // NUL cuts the string at "a"; the mixed case shows each getter picks the first member of its
    // own type.
    struct Case {
        const char *json;
        int i;
        bool b;
        const char *s;
    } cases[] = {
        {R"({"k":5.0,"k":7})", 7, false, "dflt"},
        {R"({"k":4294967296})", -1, false, "dflt"},
        {R"({"k":"","k":"later"})", -1, false, "dflt"},
        {R"({"k":1,"k":"text","k":true})", 1, true, "text"},
        {R"({"K":3})", -1, false, "dflt"},
        {R"([{"k":3}])", -1, false, "dflt"},
        {R"({"k":"a\u0000b"})", -1, false, "a"},
        {R"({"k":"中文"})", -1, false, "中文"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto d = parse(c.json);
        EXPECT_EQ(KivUtil::GetIntValue(d, "k", -1), c.i);
        EXPECT_EQ(KivUtil::GetBoolValue(d, "k", false), c.b);
        EXPECT_EQ(KivUtil::GetStringValue(d, "k", "dflt"), QString::fromUtf8(c.s));
    }
}

TEST(KivUtilJson, ParseJsonValueFollowsKeyPaths)
{
    const QString json = R"({"a":{"b":{"c":"deep"},"n":1282,"big":1234567,"t":true,"arr":[1],"z":null},"num":3})";
    // Empty path segments are ignored, so "/a//b/c/" reaches the same value as "a/b/c"; a path
    // through a number, a missing key, an empty path or only slashes gives an empty string, as do
    // objects, arrays and null. 1282 comes back as "1282", but 1234567 comes back as
    // "1.23457e+06".
    struct Case {
        const char *path;
        const char *expected;
    } cases[] = {
        {"a/b/c", "deep"}, {"/a//b/c/", "deep"}, {"a/n", "1282"}, {"a/big", "1.23457e+06"}, {"a/t", "true"},
        {"a/arr", ""},     {"a/z", ""},          {"a/b", ""},     {"num/x", ""},          {"missing", ""},
        {"", ""},          {"///", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(KivUtil::ParseJsonValue(json, c.path), QString(c.expected));
    }
    EXPECT_EQ(KivUtil::ParseJsonValue("not json", "a"), QString());
    EXPECT_EQ(KivUtil::ParseJsonValue("[1,2]", "a"), QString());
    // One reading rule with the result objects: a repeated key reads as nothing.
    EXPECT_EQ(KivUtil::ParseJsonValue(R"({"FileName":"a.jpg","FileName":"b.jpg"})", "FileName"), QString());
}

TEST(KivUtilMisc, FormatsAndHtmlCutting)
{
    EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$")
                    .match(KivUtil::GetGuid())
                    .hasMatch());
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$").match(KivUtil::GetCurDate()).hasMatch());
    EXPECT_TRUE(QRegularExpression("^\\d{2}:\\d{2}:\\d{2}$").match(KivUtil::GetCurTime()).hasMatch());
    EXPECT_EQ(KivUtil::BoolToStr(true), "true");
    EXPECT_FALSE(KivUtil::GetLocalAddress().isEmpty());

    // ParseHtml finds the first "<title>", takes the text between the next "[" and "]", and drops
    // every character listed in " -", so "[ a-b c ]" becomes "abc"; a missing tag or end mark
    // gives an empty string.
    QString page = "<x><title>[ a-b c ]</title><title>[no]</title>";
    EXPECT_EQ(KivUtil::ParseHtml(page, "<title>", "[", "]", " -"), "abc");
    EXPECT_EQ(KivUtil::ParseHtml(page, "<none>", "[", "]", ""), "");
    EXPECT_EQ(KivUtil::ParseHtml(page, "<title>", "[", "#", ""), "");
}

// A one-shot HTTP server on 127.0.0.1 answering with a fixed status line.
class OneShotHttp
{
public:
    explicit OneShotHttp(QByteArray response) : response_(std::move(response))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = server_.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                s->readAll();
                s->write(response_);
                s->disconnectFromHost();
            });
        });
    }
    QString url() const { return QString("http://127.0.0.1:%1/").arg(server_.serverPort()); }

private:
    QTcpServer server_;
    QByteArray response_;
};

TEST(KivUtilHttp, ReturnsBodyAndRefusesRedirects)
{
    OneShotHttp ok("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    // Only the 200 reply yields its body; the 300 and the 302 both give an empty result, so the
    // 302's Location is not followed.
    EXPECT_EQ(KivUtil::HttpGet(ok.url()), QByteArray("hello"));
    OneShotHttp multiple("HTTP/1.1 300 Multiple Choices\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno");
    EXPECT_TRUE(KivUtil::HttpGet(multiple.url()).isEmpty());
    OneShotHttp moved("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno");
    EXPECT_TRUE(KivUtil::HttpGet(moved.url()).isEmpty());
}

} // namespace
