// How the JSON constructors pick values: a member of the right type, no repeated keys,
// misspelt keys as the device sends them, unsigned file counters, texts with
// special characters and hostile nesting.

#include "json_test_util.h"
#include "kivmfpprotocol.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QVariant>
#include <functional>
#include <memory>

namespace {

// One member of one body, read from a JSON text and shown as text.
struct ReadCase {
    // Label shown in test output.
    const char *what;
    const char *json;
    // Builds a body from the given text and returns one of its members as text.
    std::function<QString(const QString &)> read;
    QString expected;
};

// gtest uses this overload to describe a failing parameter, showing the label and the input text.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.what << ": " << c.json; }

// T is the body built from the text; Owner may be its base (KivMfpBaseResult).
template <typename T, typename Member, typename Owner>
std::function<QString(const QString &)> Field(Member Owner::*member)
{
    // A fresh body is built on every call, so cases share no state. QVariant turns int, bool,
    // unsigned and QString alike into text; true becomes "true" and a Resolution of 200 becomes
    // "200". Owner may be a base of T, so ErrorCode, a member of KivMfpBaseResult, can be read off
    // a derived body.
    return [member](const QString &json) {
        T message(json);
        return QVariant::fromValue(message.*member).toString();
    };
}

class MemberReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(MemberReading, TakesTheExpectedValue)
{
    const ReadCase &c = GetParam();
    EXPECT_EQ(c.read(QString::fromUtf8(c.json)), c.expected);
}

// Readers for the three ScanStartParam members that most of the cases below probe.
const auto colorMode = Field<KivMfpScanStartParam>(&KivMfpScanStartParam::ColorMode);
const auto resolution = Field<KivMfpScanStartParam>(&KivMfpScanStartParam::Resolution);
const auto nextScanDialog = Field<KivMfpScanStartParam>(&KivMfpScanStartParam::NextScanDialog);

// A value of the wrong type, null or an empty string counts as absent and gives the default.
// Resolution takes only integers that fit in int, so 300.0, 3e2, "300" and 2147483648 all leave
// 200, while -2147483648 is taken as given. A repeated key leaves ColorMode empty rather than
// "auto", the same as a text that does not parse.
const ReadCase kDuplicatesAndTypes[] = {
    // A repeated key makes the text unreadable: parsers disagree on which one counts.
    {"number then string", R"({"ColorMode":5,"ColorMode":"grayscale"})", colorMode, ""},
    {"empty then non-empty", R"({"ColorMode":"","ColorMode":"grayscale"})", colorMode, ""},
    {"repeated string", R"({"ColorMode":"monochrome","ColorMode":"grayscale"})", colorMode, ""},
    {"repeated in a nested object", R"({"ColorMode":"grayscale","x":{"a":1,"a":2}})", colorMode, ""},
    {"null text", R"({"ColorMode":null})", colorMode, "auto"},
    {"fraction", R"({"Resolution":300.0})", resolution, "200"},
    {"exponent", R"({"Resolution":3e2})", resolution, "200"},
    {"string number", R"({"Resolution":"300"})", resolution, "200"},
    {"above int range", R"({"Resolution":2147483648})", resolution, "200"},
    {"int minimum", R"({"Resolution":-2147483648})", resolution, "-2147483648"},
    {"fraction then integer", R"({"Resolution":5.0,"Resolution":600})", resolution, "200"},
    {"flag as number", R"({"NextScanDialog":1})", nextScanDialog, "false"},
    {"flag as string", R"({"NextScanDialog":"true"})", nextScanDialog, "false"},
    {"flag true", R"({"NextScanDialog":true})", nextScanDialog, "true"},
    {"flag default true kept on wrong type", R"({"CheckMachineState":0})",
     Field<KivMfpGetStateParam>(&KivMfpGetStateParam::CheckMachineState), "true"},
    {"flag default true overridden", R"({"IsFtpDirOk":false})",
     Field<KivMfpGetDeviceStateResult>(&KivMfpGetDeviceStateResult::IsFtpDirOk), "false"},
    {"empty text alone", R"({"ColorMode":""})", colorMode, "auto"},
    {"print copies as string", R"({"Copies":"2"})", Field<KivMfpPrintStartParam>(&KivMfpPrintStartParam::Copies), "1"},
    {"print copies repeated", R"({"Copies":"2","Copies":3})",
     Field<KivMfpPrintStartParam>(&KivMfpPrintStartParam::Copies), "1"},
    {"print flag as number", R"({"Gloss":1})", Field<KivMfpPrintStartParam>(&KivMfpPrintStartParam::Gloss), "false"},
    {"print empty text", R"({"PaperSize":""})", Field<KivMfpPrintStartParam>(&KivMfpPrintStartParam::PaperSize), "auto"},
    {"keys are case-sensitive", R"({"colormode":"grayscale"})", colorMode, "auto"},
    {"nested key not read", R"({"x":{"ColorMode":"grayscale"}})", colorMode, "auto"},
    {"base code", R"({"ErrorCode":263,"Description":"没有检测到原稿"})",
     Field<KivMfpScanQueryStateResult>(&KivMfpScanQueryStateResult::ErrorCode), "263"},
    {"base text", R"({"ErrorCode":263,"Description":"没有检测到原稿"})",
     Field<KivMfpScanQueryStateResult>(&KivMfpScanQueryStateResult::Description), QStringLiteral("没有检测到原稿")},
    {"escaped text", R"({"TaskId":"a\"b\\c\u00e9"})", Field<KivMfpTaskParam>(&KivMfpTaskParam::TaskId),
     QStringLiteral("a\"b\\cé")},
};
// Instances are not named, so gtest numbers them; PrintTo supplies the label shown on failure.
INSTANTIATE_TEST_SUITE_P(DuplicatesAndTypes, MemberReading, ::testing::ValuesIn(kDuplicatesAndTypes));

// Only the device's own spellings are read.
const ReadCase kMisspeltKeys[] = {
    {"serial as spelt by device", R"({"SeialNumber":"SN1"})", Field<KivMfpGetConfigResult>(&KivMfpGetConfigResult::SeialNumber), "SN1"},
    {"serial spelt correctly", R"({"SerialNumber":"SN1"})", Field<KivMfpGetConfigResult>(&KivMfpGetConfigResult::SeialNumber), ""},
    {"manual tray pages", R"({"TrayManuaPages":42})", Field<KivMfpGetDeviceStateResult>(&KivMfpGetDeviceStateResult::TrayManuaPages), "42"},
    {"manual tray pages spelt correctly", R"({"TrayManualPages":42})",
     Field<KivMfpGetDeviceStateResult>(&KivMfpGetDeviceStateResult::TrayManuaPages), "0"},
    {"toner volume", R"({"BwTonerVolumn":80})", Field<KivMfpGetDeviceStateResult>(&KivMfpGetDeviceStateResult::BwTonerVolumn), "80"},
    {"toner volume spelt correctly", R"({"BwTonerVolume":80})",
     Field<KivMfpGetDeviceStateResult>(&KivMfpGetDeviceStateResult::BwTonerVolumn), "0"},
    {"print format", R"({"FileFormate":"xps"})", Field<KivMfpPrintStartParam>(&KivMfpPrintStartParam::FileFormate), "xps"},
    {"print format spelt correctly", R"({"FileFormat":"xps"})", Field<KivMfpPrintStartParam>(&KivMfpPrintStartParam::FileFormate), "pdf"},
    {"print target", R"({"XlsPrintTaget":"sheet"})", Field<KivMfpPrintStartParam>(&KivMfpPrintStartParam::XlsPrintTaget), "sheet"},
    {"print target spelt correctly", R"({"XlsPrintTarget":"sheet"})",
     Field<KivMfpPrintStartParam>(&KivMfpPrintStartParam::XlsPrintTaget), "xls"},
    {"print offset", R"({"OffSet":true})", Field<KivMfpPrintStartParam>(&KivMfpPrintStartParam::OffSet), "true"},
    {"print offset small s", R"({"Offset":true})", Field<KivMfpPrintStartParam>(&KivMfpPrintStartParam::OffSet), "false"},
    {"config tray select absent", "{}", Field<KivMfpGetConfigResult>(&KivMfpGetConfigResult::TraySelect), "1"},
    {"state tray select absent", "{}", Field<KivMfpGetDeviceStateResult>(&KivMfpGetDeviceStateResult::TraySelect), "0"},
};
// Each misspelt key is paired with its correct spelling, which is ignored and leaves the default:
// "0" for numbers, "pdf" or "xls" for print texts, empty for SeialNumber. The last two rows show
// that TraySelect defaults to 1 in the config reply but to 0 in the state reply.
INSTANTIATE_TEST_SUITE_P(MisspeltKeys, MemberReading, ::testing::ValuesIn(kMisspeltKeys));

TEST(FileResultCounters, ReadAsUnsigned32AndWrittenBackSigned)
{
    KivMfpGetFileResult result(QStringLiteral(R"({"FileCount":-1,"FileSize":-2,"PartId":7})"));
    // -1 read as an unsigned 32-bit value wraps to 2^32-1 = 4294967295, and -2 wraps to
    // 4294967294.
    EXPECT_EQ(result.FileCount, 4294967295ull);
    EXPECT_EQ(result.FileSize, 4294967294ull);
    EXPECT_EQ(result.PartId, 7ull);
    // Written back, the same bit patterns come out as signed ints again, so the text round-trips
    // with -1 and -2.
    EXPECT_EQ(result.ToJson(), QStringLiteral(R"({"ErrorCode":0,"Description":"","ErrorDetails":"",)"
                                              R"("FileName":"","FileCount":-1,"FileSize":-2,"PartId":7})"));

    // Values set by the library beyond 32 bits keep their low 32 bits on the wire.
    result.FileCount = 0x100000005ull;
    // 0x100000005 keeps its low 32 bits, 5; 0x80000000 read as a signed 32-bit value is the int
    // minimum.
    result.PartId = 0x80000000ull;
    const rapidjson::Document doc = jsontest::ParseObject(result.ToJson());
    EXPECT_EQ(doc["FileCount"].GetInt(), 5);
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int.
    EXPECT_EQ(doc["PartId"].GetInt(), -2147483647 - 1);
}

TEST(TextEncoding, NonAsciiIsWrittenAsUtf8AndSpecialCharactersAreEscaped)
{
    KivMfpTaskParam task(QStringLiteral("{}"));
    task.TaskId = QStringLiteral("扫描\"1\"\\");
    task.FileName = QStringLiteral("a\nb\tc") + QChar(0x01);
    EXPECT_EQ(task.GetJson(), QStringLiteral(R"({"TaskId":"扫描\"1\"\\","FileName":"a\nb\tc\u0001"})"));

    // Reading the text back must restore both members exactly, the control character included.
    KivMfpTaskParam back(task.GetJson());
    EXPECT_EQ(back.TaskId, task.TaskId);
    EXPECT_EQ(back.FileName, task.FileName);
}

// Reply texts come from the device; nesting as deep as a frame can hold must
// neither crash the reader nor hide the keys beside it. The scan flows parse on
// pool threads, so the check runs on a thread with a small stack.
TEST(HostileInput, DeepNestingIsReadWithoutExhaustingTheStack)
{
    // 65000 opening brackets followed by as many closing ones.
    const int depth = 65000;
    const QString nested = QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
    QString validTaskId = QStringLiteral("not run");
    QString unterminatedTaskId = QStringLiteral("not run");

    std::unique_ptr<QThread> worker(QThread::create([&] {
        // The deep value comes before TaskId, so the reader must get past the whole nesting to
        // reach the key.
        KivMfpScanStartResult valid(QStringLiteral(R"({"Deep":%1,"TaskId":"t1"})").arg(nested));
        validTaskId = valid.TaskId;
        // The brackets never close, so the whole text is unreadable and TaskId stays empty.
        KivMfpScanStartResult unterminated(QStringLiteral(R"({"TaskId":"t1","Deep":)")
                                           + QString(depth, QLatin1Char('[')));
        unterminatedTaskId = unterminated.TaskId;
    }));
    // 256 KiB spread over 65000 levels leaves about 4 bytes per level, so a reader that spends a
    // stack frame per level cannot fit.
    worker->setStackSize(256 * 1024);
    worker->start();
    // Waits up to 60 seconds; a timeout fails the test before the captured results are read.
    ASSERT_TRUE(worker->wait(60000));

    EXPECT_EQ(validTaskId, "t1");
    EXPECT_TRUE(unterminatedTaskId.isEmpty());
}

TEST(HostileInput, TextAfterANulCharacterIsNotRead)
{
    // Only the part before the NUL is read, so the trailing "garbage" neither makes the text
    // unreadable nor changes TaskId.
    const QString json = QStringLiteral(R"({"TaskId":"t1"})") + QChar(0) + QStringLiteral("garbage");
    KivMfpTaskParam task(json);
    EXPECT_EQ(task.TaskId, "t1");
}

} // namespace
