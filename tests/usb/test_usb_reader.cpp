// The libusb reply reader, fed through a scripted device: replies in one
// transfer, get-file replies of the common and Wz families, transfers without
// the frame magic, broken transfers and hostile file names.
#include "usbtestaccess.h"

#include "kivmfpframe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Access = KivMfpClinetTestAccess;
using MessagePtr = std::unique_ptr<KivMfpMessage>;

constexpr int Transfer = 4096;
const QByteArray Trailer("\x55\xAA", 2);

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7) & 0xFF);
    return bytes;
}

QByteArray getFileJson(const QString &name)
{
    return QStringLiteral("{\"ErrorCode\":0,\"FileName\":\"%1\",\"FileCount\":1}").arg(name).toUtf8();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A libusb client (family 0 or 3) whose device is a script, saving into a
// folder nested one level inside a temporary folder so that anything written
// beside the save folder can be seen.
class UsbReaderTest : public ::testing::Test
{
protected:
    void makeClient(int family)
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("save"));
        saveDir = root.filePath("save");
        QString id = QStringLiteral("fffe&fffd"), ip;
        client = std::make_unique<KivMfpClinet>(id, ip, 0, 0, family);
        Access::setSaveDir(*client, saveDir);
        script = Access::script(*client);
        // A script that runs dry must not hold the test for the 45 s read limit.
        client->setTimeOutMs(1, 0, 100);
    }
    void SetUp() override { makeClient(0); }

    QStringList saved() const { return QDir(saveDir).entryList(QDir::Files | QDir::Hidden); }
    QStringList besideSaveDir() const
    {
        return QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void queue(const QVector<QByteArray> &transfers)
    {
        for (const QByteArray &t : transfers)
            script->in.push_back(t);
    }
    // Common family: header and JSON, file bytes in full transfers, then the trailer on its own.
    QVector<QByteArray> commonGetFile(const QString &name, const QByteArray &file)
    {
        const QByteArray json = getFileJson(name);
        const QByteArray frame = KivMfpFrameWriter::encode(0x8305, 0, json, file);
        QVector<QByteArray> out{frame.left(KivMfpFrame::HeaderSize + json.size())};
        for (int at = 0; at < file.size(); at += Transfer)
            out.append(file.mid(at, Transfer));
        out.append(Trailer);
        return out;
    }
    // A state reply, read after a get-file to show the link was left at the next reply.
    void expectNextReplyIsState()
    {
        const QByteArray json("{\"ErrorCode\":0,\"DeviceState\":\"READY\"}");
        queue({KivMfpFrameWriter::encode(0x8006, 0, json)});
        MessagePtr reply(client->Request(MsgGetState, QStringLiteral("{}"), QString()));
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->type, MsgGetState);
        EXPECT_EQ(reply->json, QString::fromUtf8(json));
    }

    QTemporaryDir root;
    QString saveDir;
    std::unique_ptr<KivMfpClinet> client;
    std::shared_ptr<BulkScript> script;
};

TEST_F(UsbReaderTest, ReplyInOneTransferComesBackWithItsTypeAndJson)
{
    expectNextReplyIsState();
    // The request went out as one frame on the bulk-out endpoint.
    EXPECT_EQ(script->out, KivMfpFrameWriter::encode(MsgGetState, 0, "{}"));
    EXPECT_TRUE(saved().isEmpty());
}

TEST_F(UsbReaderTest, TransferWithoutMagicIsAReplyOfTypeZeroWithTheRawText)
{
    queue({QByteArray("device busy, try later")});
    MessagePtr reply(client->Request(MsgGetState, QStringLiteral("{}"), QString()));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(int(reply->type), 0);
    EXPECT_EQ(reply->json, "device busy, try later");
}

TEST_F(UsbReaderTest, NothingArrivingGivesNull)
{
    EXPECT_EQ(client->Request(MsgGetState, QStringLiteral("{}"), QString()), nullptr);
    EXPECT_EQ(client->RequestOnlyRead(nullptr), nullptr);
}

TEST_F(UsbReaderTest, GetFileWithTrailerTransferStoresTheFileWithoutTrailer)
{
    const QByteArray file = pattern(2 * Transfer + 100, 1);
    queue(commonGetFile("page1.jpg", file));
    MessagePtr reply(client->Request(MsgGetFile, QStringLiteral("{}"), QString()));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->type, MsgGetFile);
    EXPECT_EQ(reply->json, QString::fromUtf8(getFileJson("page1.jpg")));
    EXPECT_EQ(saved(), QStringList{"page1.jpg"});
    EXPECT_EQ(readFile(QDir(saveDir).filePath("page1.jpg")), file);
    expectNextReplyIsState();
}

TEST_F(UsbReaderTest, GetFileReadOnlyAlsoNamesTheFileItStored)
{
    const QByteArray file = pattern(300, 2);
    queue(commonGetFile("late.jpg", file));
    MessagePtr reply(client->RequestOnlyRead(nullptr));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->type, MsgGetFile);
    EXPECT_EQ(reply->json, QString::fromUtf8(getFileJson("late.jpg")));
    EXPECT_EQ(readFile(QDir(saveDir).filePath("late.jpg")), file);
}

TEST_F(UsbReaderTest, GetFileErrorWithoutFileNameWritesNothing)
{
    const QByteArray json("{\"ErrorCode\":6,\"Description\":\"file not exist\",\"FileName\":\"\"}");
    queue({KivMfpFrameWriter::encode(0x8305, 0, json)});
    MessagePtr reply(client->Request(MsgGetFile, QStringLiteral("{}"), QString()));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->type, MsgGetFile);
    EXPECT_EQ(reply->json, QString::fromUtf8(json));
    EXPECT_TRUE(saved().isEmpty());
}

TEST_F(UsbReaderTest, TransferBrokenOffBeforeTheTrailerLeavesNoFile)
{
    QVector<QByteArray> transfers = commonGetFile("cut.jpg", pattern(3 * Transfer, 3));
    transfers.resize(transfers.size() - 2); // the last piece and the trailer never come
    queue(transfers);
    EXPECT_EQ(client->Request(MsgGetFile, QStringLiteral("{}"), QString()), nullptr);
    EXPECT_TRUE(saved().isEmpty());
}

TEST_F(UsbReaderTest, ExistingFileOfTheSameNameIsKept)
{
    QFile old(QDir(saveDir).filePath("page.jpg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("a file of the user");
    old.close();
    queue(commonGetFile("page.jpg", "new"));
    MessagePtr reply(client->Request(MsgGetFile, QStringLiteral("{}"), QString()));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(readFile(QDir(saveDir).filePath("page.jpg")), QByteArray("a file of the user"));
    EXPECT_EQ(reply->filePath, QDir(saveDir).filePath("page_2.jpg"));
    EXPECT_EQ(readFile(reply->filePath), QByteArray("new"));
}

struct NameCase {
    const char *deviceName;
    const char *storedAs; // empty: refused, nothing written
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '"' << c.deviceName << '"';
}

class UsbReaderNames : public UsbReaderTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(UsbReaderNames, NeverWritesOutsideTheSaveFolder)
{
    const NameCase &c = GetParam();
    const QByteArray file = pattern(Transfer + 10, 4);
    queue(commonGetFile(QString::fromUtf8(c.deviceName), file));
    MessagePtr reply(client->Request(MsgGetFile, QStringLiteral("{}"), QString()));
    EXPECT_EQ(besideSaveDir(), QStringList{"save"});
    if (*c.storedAs) {
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(saved(), QStringList{QString::fromUtf8(c.storedAs)});
        EXPECT_EQ(readFile(QDir(saveDir).filePath(QString::fromUtf8(c.storedAs))), file);
    } else {
        EXPECT_EQ(reply, nullptr);
        EXPECT_TRUE(saved().isEmpty());
    }
    // Refused or not, the file's bytes were taken off the link.
    expectNextReplyIsState();
}

INSTANTIATE_TEST_SUITE_P(Table, UsbReaderNames,
                         ::testing::Values(NameCase{"sub/page.jpg", "page.jpg"},
                                           NameCase{"../../outside.jpg", "outside.jpg"},
                                           NameCase{"/etc/cron.d/job", "job"}, NameCase{"..", ""},
                                           NameCase{"pages/..", ""}, NameCase{"dir/", ""},
                                           NameCase{"..\\\\..\\\\win.jpg", ""},
                                           NameCase{"bad\\u0001name.jpg", ""}));

// Wz family: the first transfer also carries the first file bytes; the reply
// ends with the first transfer shorter than 4096 bytes, whose last 2 bytes
// are the trailer.
class UsbReaderWz : public UsbReaderTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override { makeClient(3); }
};

class UsbReaderWzOnlyRead : public UsbReaderTest
{
protected:
    void SetUp() override { makeClient(3); }
};

TEST_P(UsbReaderWz, FileArrivesWithoutItsTrailer)
{
    ASSERT_TRUE(Access::isWzDevice(*client));
    const QByteArray json = getFileJson("wz.jpg");
    const QByteArray file = pattern(GetParam(), 5);
    const QByteArray frame = KivMfpFrameWriter::encode(0x8305, 0, json, file);
    for (int at = 0; at < frame.size(); at += Transfer)
        script->in.push_back(frame.mid(at, Transfer));
    MessagePtr reply(client->Request(MsgGetFile, QStringLiteral("{}"), QString()));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->type, MsgGetFile);
    EXPECT_EQ(reply->json, QString::fromUtf8(json));
    EXPECT_EQ(readFile(QDir(saveDir).filePath("wz.jpg")), file);
    expectNextReplyIsState();
}

TEST_F(UsbReaderWzOnlyRead, LateFileReplyIsReadWithTheSameLayout)
{
    const QByteArray json = getFileJson("late.jpg");
    const QByteArray file = pattern(5000, 6);
    const QByteArray frame = KivMfpFrameWriter::encode(0x8305, 0, json, file);
    queue({frame.left(Transfer), frame.mid(Transfer)});
    MessagePtr reply(client->RequestOnlyRead(nullptr));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->json, QString::fromUtf8(json));
    EXPECT_EQ(readFile(QDir(saveDir).filePath("late.jpg")), file);
}

// Sizes chosen by where the reply's end falls: inside the first transfer, in a
// later short transfer, on a transfer boundary, and with the trailer split
// over two transfers.
int wzFrameOverhead()
{
    return KivMfpFrame::Overhead + getFileJson("wz.jpg").size();
}
INSTANTIATE_TEST_SUITE_P(Sizes, UsbReaderWz,
                         ::testing::Values(10, 3 * Transfer + 123, 2 * Transfer - wzFrameOverhead(),
                                           2 * Transfer - wzFrameOverhead() + 1));

} // namespace
