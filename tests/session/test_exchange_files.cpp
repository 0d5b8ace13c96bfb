// Get-file replies stored by the exchange: names from the device are reduced
// to plain names inside the save folder, and broken transfers leave nothing.
#include "kivmfpclinet.h"
#include "simdevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <memory>

using namespace kivsim;

// Writes the client's saveDir member directly, so every file the exchange stores lands in the
// per-test folder that the checks below inspect.
class KivMfpClinetTestAccess
{
public:
    static void setSaveDir(KivMfpClinet &c, const QString &dir) { c.saveDir = dir; }
};

namespace {

// Hidden entries are listed too, so a dot-prefixed file left over from a transfer is counted; "."
// and ".." are left out, and the list is sorted by name so whole lists can be compared.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A file that cannot be opened reads as empty, so a missing file just compares unequal to the
// expected non-empty bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parameter is the client's fourth constructor argument: 0 and 1, named plain and inverted.
// The save folder is "out" inside a temporary parent, so a name that escaped the folder would show
// up beside it.
class ExchangeFiles : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start());
        ASSERT_TRUE(parent.isValid());
        saveDir = parent.filePath("out");
        ASSERT_TRUE(QDir().mkpath(saveDir));
        QString usb, ip = "127.0.0.1";
        client = std::make_unique<KivMfpClinet>(usb, ip, device.port(), GetParam(), 0);
        KivMfpClinetTestAccess::setSaveDir(*client, saveDir);
        ASSERT_TRUE(client->ConnectDevice());
    }
    // Queues one scripted reply, with the given JSON and trailing bytes, for the next get-file
    // request, then asks for "scan". The stored name comes from the reply's FileName, not from the
    // request.
    std::unique_ptr<KivMfpMessage> getFile(const QByteArray &json, const QByteArray &bytes)
    {
        device.queueResponse(simtype::kGetFile, SimScriptedResponse::of({SimReplyFrame::of(0x8305, json, bytes)}));
        return std::unique_ptr<KivMfpMessage>(client->Request(MsgGetFile, R"({"FileName":"scan"})", QString()));
    }

    SimDevice device;
    QTemporaryDir parent;
    QString saveDir;
    std::unique_ptr<KivMfpClinet> client;
};

TEST_P(ExchangeFiles, StoresUnderThePlainNameOnly)
{
    // Only the last path component survives: "sub/page_2.jpg" becomes "page_2.jpg" and
    // "../../escape.jpg" becomes "escape.jpg". A name with no usable last part, a backslash or a
    // control character is refused.
    struct Case {
        const char *deviceName;
        const char *stored; // nullptr: refused, nothing written
    } cases[] = {
        {"page_1.jpg", "page_1.jpg"}, {"sub/page_2.jpg", "page_2.jpg"}, {"../../escape.jpg", "escape.jpg"},
        {"/etc/passwd", "passwd"},    {"..", nullptr},                  {"dir/", nullptr},
        {"a\\b.jpg", nullptr},        {"bad\u0001name", nullptr},
    };
    // The explicit length of 13 keeps the leading NUL: three escaped bytes plus the ten of "page
    // bytes". The content check therefore covers binary data that a C-string copy would cut short.
    const QByteArray bytes("\x00\xff\x10page bytes", 13);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deviceName);
        // The backslash is doubled so the JSON stays valid and decodes back to the single
        // backslash in the case name.
        QByteArray json = QByteArray(R"({"ErrorCode":0,"FileName":")") + QByteArray(c.deviceName).replace("\\", "\\\\")
                                + R"(","FileCount":1})";
        auto reply = getFile(json.replace("\u0001", "\\u0001"), bytes);
        if (c.stored) {
            ASSERT_NE(reply, nullptr);
            EXPECT_EQ(reply->type, MsgGetFile);
            EXPECT_EQ(readAll(QDir(saveDir).filePath(c.stored)), bytes);
        } else {
            EXPECT_EQ(reply, nullptr);
        }
        // Checked after every case, refused ones included, so a broken store cannot leave a
        // dot-prefixed temporary file behind.
        for (const QString &name : entries(saveDir))
            EXPECT_FALSE(name.startsWith('.')) << "temporary file left: " << name.toStdString();
    }
    // Nothing climbed out of the save folder.
    EXPECT_EQ(entries(parent.path()), QStringList{"out"});
    EXPECT_EQ(entries(saveDir), (QStringList{"escape.jpg", "page_1.jpg", "page_2.jpg", "passwd"}));
}

// With page.jpg already there, two replies naming page.jpg go to page_2.jpg and then page_3.jpg.
// Each payload equals its expected name, so the file's content shows which reply it came from.
TEST_P(ExchangeFiles, NeverReplacesAFileOfThatNameAndTellsWhereItStored)
{
    QFile old(QDir(saveDir).filePath("page.jpg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("a file of the user");
    old.close();
    for (const char *expected : {"page_2.jpg", "page_3.jpg"}) {
        auto reply = getFile(R"({"FileName":"page.jpg"})", expected);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->filePath, QDir(saveDir).filePath(expected));
        EXPECT_EQ(readAll(reply->filePath), QByteArray(expected));
    }
    EXPECT_EQ(readAll(QDir(saveDir).filePath("page.jpg")), QByteArray("a file of the user"));
}

TEST_P(ExchangeFiles, StoredFileHasTheUsualMode)
{
    // The umask is restored before any assertion, so a failing ASSERT cannot leave it changed for
    // later tests. With umask 022 the file must come out as 0644.
    const mode_t old = ::umask(022);
    auto reply = getFile(R"({"FileName":"page.jpg"})", "bytes");
    ::umask(old);
    ASSERT_NE(reply, nullptr);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(reply->filePath).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Each malformed body must give null and write nothing. An empty QByteArray counts as "no object".
TEST_P(ExchangeFiles, ReplyWhoseJsonBreaksTheReadingRuleIsNull)
{
    // Unparsable text, a repeated key (parsers disagree on which one counts), no object.
    for (const QByteArray &json : {QByteArray(R"({"FileName":"p.jpg",)"), QByteArray(R"({"FileName":"a.jpg","FileName":"b.jpg"})"),
                                  QByteArray("[1]"), QByteArray()}) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_EQ(getFile(json, "page"), nullptr);
        EXPECT_TRUE(entries(saveDir).isEmpty());
    }
    // Keys that are missing keep their defaults: the reply is not malformed.
    auto reply = getFile(R"({"Other":1})", QByteArray());
    ASSERT_NE(reply, nullptr);
    EXPECT_TRUE(reply->filePath.isEmpty());
}

TEST_P(ExchangeFiles, ErrorReplyWithoutBytesWritesNothing)
{
    // A device error with no bytes is still a reply of the get-file type, not null, and no file is
    // created.
    auto reply = getFile(R"({"ErrorCode":6,"Description":"file not exist"})", QByteArray());
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->type, MsgGetFile);
    EXPECT_TRUE(entries(saveDir).isEmpty());
}

TEST_P(ExchangeFiles, BrokenTransferLeavesNothingBehind)
{
    // Each fault starts from a fresh connection, because the previous fault may have left the link
    // closed or out of step. The 100000-byte payload makes a partly written file visible.
    for (SimFault fault : {SimFault::WrongTrailer, SimFault::CloseWithoutReply, SimFault::HugeLength}) {
        SCOPED_TRACE(int(fault));
        device.clearFaults();
        device.addFault(simtype::kGetFile, fault);
        client->Disconect();
        ASSERT_TRUE(client->ConnectDevice());
        auto reply = getFile(R"({"FileName":"p.jpg"})", QByteArray(100000, 'x'));
        EXPECT_EQ(reply, nullptr);
        EXPECT_TRUE(entries(saveDir).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, ExchangeFiles, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param ? std::string("inverted") : std::string("plain"); });

} // namespace
