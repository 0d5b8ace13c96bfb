// What each message body holds when the text gives nothing: "{}", a JSON value
// that is not an object, and text that does not parse at all.

#include "json_test_util.h"
#include "message_cases.h"

#include <gtest/gtest.h>

namespace {

// Each case supplies a name, a rewrite function that turns an input text into the body's written
// text, and emptyObjectJson, the text expected when the input is "{}".
class MessageDefaults : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(MessageDefaults, EmptyObjectWritesEveryKeyWithItsDefaultInOrder)
{
    const MessageCase &c = GetParam();
    // The output is compared exactly, so both the order of the keys and every default value are
    // checked.
    EXPECT_EQ(c.rewrite(QStringLiteral("{}")), QString::fromUtf8(c.emptyObjectJson));
    // Whitespace around the object, including CR, LF and tab, is legal JSON and must give the same
    // result as a bare "{}".
    EXPECT_EQ(c.rewrite(QStringLiteral(" {}\r\n\t ")), QString::fromUtf8(c.emptyObjectJson));
}

TEST_P(MessageDefaults, JsonValueThatIsNotAnObjectGivesDefaults)
{
    const MessageCase &c = GetParam();
    // Arrays, a number, a string, null and a boolean all parse but are not objects; the last entry
    // shows that an object nested inside an array is not read either, so TaskId keeps its default.
    for (const char *json : {"[1,2]", "[]", "42", "\"ColorMode\"", "null", "true", "[{\"TaskId\":\"t\"}]"}) {
        EXPECT_EQ(c.rewrite(QString::fromUtf8(json)), QString::fromUtf8(c.emptyObjectJson)) << json;
    }
}

// Nothing is read: texts stay empty; numbers and flags keep their initial
// values, which are the absent-key defaults.
TEST_P(MessageDefaults, UnparsableTextReadsNoKey)
{
    const MessageCase &c = GetParam();
    // Only the strings differ from the "{}" case: string defaults such as "auto" are applied only
    // when the text parses as an object.
    const QString expected = jsontest::WithEmptyTexts(QString::fromUtf8(c.emptyObjectJson));
    // Each of these is rejected by a strict parser: empty or blank text, an unclosed object, two
    // top-level values, a trailing comma, single quotes, a comment, trailing text and NaN.
    for (const char *json : {"", "   ", "{", "{} {}", "{\"TaskId\":\"t\",}", "{'TaskId':'t'}",
                             "/*c*/{\"TaskId\":\"t\"}", "{\"TaskId\":\"t\"} x", "not json",
                             "{\"TaskId\":NaN}"}) {
        EXPECT_EQ(c.rewrite(QString::fromUtf8(json)), expected) << json;
    }
}

// Each parameterised test runs once per entry of kMessageCases, and every instance is named after
// its case, so a failure shows which body broke.
INSTANTIATE_TEST_SUITE_P(AllBodies, MessageDefaults, ::testing::ValuesIn(kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase> &info) {
                             return std::string(info.param.name);
                         });

// The rows must match kMessageCases one for one and in the same order.
TEST(MessageDefaults, KeyCountsAndBaseKeysFirst)
{
    const QStringList base = {"ErrorCode", "Description", "ErrorDetails"};
    const struct {
        const char *name;
        int keys;
        bool reply;
    } expected[] = {
        {"ScanStartParam", 20, false},      {"ScanStartResult", 7, true},
        {"TaskParam", 2, false},            {"ScanQueryStateResult", 8, true},
        {"GetFileParam", 1, false},         {"GetFileResult", 7, true},
        {"GetConfigParam", 2, false},       {"GetConfigResult", 15, true},
        {"GetStateParam", 2, false},        {"GetDeviceStateResult", 47, true},
        {"PrintStartParam", 19, false},     {"PrintStartResult", 4, true},
        {"CopyStartResult", 5, true},
    };
    // Equal sizes mean that a case added to kMessageCases without a row here fails the test
    // instead of going unchecked.
    ASSERT_EQ(std::size(expected), std::size(kMessageCases));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const MessageCase &c = kMessageCases[i];
        // ASSERT stops at the first misordered row, since every later row would compare counts of
        // the wrong body.
        ASSERT_STREQ(c.name, expected[i].name);
        const QStringList keys = jsontest::Keys(c.rewrite(QStringLiteral("{}")));
        EXPECT_EQ(keys.size(), expected[i].keys) << c.name;
        // For a reply the first three keys must be the base keys; for a parameter they must not
        // be. TaskParam, with 2 keys, yields a 2-element slice that can never equal base.
        EXPECT_EQ(keys.mid(0, 3) == base, expected[i].reply) << c.name;
    }
}

TEST(MessageDefaults, ScanStartMembersFromEmptyObjectAndFromUnparsableText)
{
    // Built from "{}", so string members take their absent-key defaults.
    KivMfpScanStartParam blank(QStringLiteral("{}"));
    EXPECT_EQ(blank.ColorMode, "auto");
    EXPECT_EQ(blank.OriginalSize, "a4");
    EXPECT_EQ(blank.Resolution, 200);
    EXPECT_EQ(blank.Compression, "jpeg");
    EXPECT_EQ(blank.SpecialMode, "none");
    EXPECT_FALSE(blank.NextScanDialog);
    EXPECT_FALSE(blank.Impermeability);
    EXPECT_EQ(blank.PagesPerFile, 0);
    EXPECT_FALSE(blank.bReserved1);
    EXPECT_TRUE(blank.strReserved1.isEmpty() && blank.strReserved4.isEmpty());
    EXPECT_EQ(blank.iReserved, 0);

    // An empty QString does not parse, so strings stay empty while Resolution keeps 200 and
    // NextScanDialog stays false: number and flag defaults are initial values, not parsed ones.
    KivMfpScanStartParam broken(QString{});
    EXPECT_TRUE(broken.ColorMode.isEmpty());
    EXPECT_TRUE(broken.Compression.isEmpty());
    EXPECT_EQ(broken.Resolution, 200);
    EXPECT_FALSE(broken.NextScanDialog);
}

// The scan flows build blank results from the empty text and fill in only the
// base members; everything else must be a definite zero.
TEST(MessageDefaults, BlankFileResultFromEmptyTextIsAllZero)
{
    KivMfpGetFileResult result(QString{});
    EXPECT_EQ(result.ErrorCode, 0);
    EXPECT_TRUE(result.Description.isEmpty());
    EXPECT_TRUE(result.FileName.isEmpty());
    // Compared with unsigned zeros because the file counters are unsigned.
    EXPECT_EQ(result.FileCount, 0u);
    EXPECT_EQ(result.FileSize, 0u);
    EXPECT_EQ(result.PartId, 0u);
}

TEST(MessageDefaults, StateReplyKeepsInClassValuesWhenTextDoesNotParse)
{
    KivMfpGetDeviceStateResult state(QStringLiteral("{"));
    // "{" does not parse, yet IsFtpDirOk is true: its initial value is true and survives a failed
    // read.
    EXPECT_TRUE(state.IsFtpDirOk);
    EXPECT_EQ(state.PrintPages, 0);
    EXPECT_EQ(state.ScanPages, 0);
    EXPECT_EQ(state.CopyPages, 0);
    EXPECT_TRUE(state.PlatenSource.isEmpty());
}

TEST(MessageDefaults, CopyStartWritesSixtyFourKeysInOrderWithZeroValues)
{
    const QStringList expectedKeys = {
        "Copies", "ColorMode", "CopyRatio", "OriginalSource", "OriginalSize", "ManualSizeX",
        "ManualSizeY", "InputTray", "ExposureMode", "ExposureAccent", "ExposureLevel",
        "FeederResolution", "PlatenResolution", "DuplexMode", "DuplexOriginalDir", "DuplexPaperDir",
        "Collate", "Offset", "OutputTray", "SpecialMode", "MultiShotMode", "MultiShotOrder",
        "MultiShotBorder", "EraseMode", "EraseSideTop", "EraseSideLeft", "EraseSideBottom",
        "EraseSideRight", "EraseEdge", "EraseCenter", "EraseSide", "EraseDuplexMode",
        "EnlargementMode", "EnlargementBorder", "PhotoRepeatType", "CardShotX", "CardShotY",
        "CardShotFitPage", "MixedSizeOriginal", "StampOriginalOrientation", "StampDuplexDir",
        "StampStartNumber", "StampDigitNumber", "StampPrefix", "StampSuffix", "Stamp1Type",
        "Stamp1TargetPage", "Stamp1Text", "Stamp2Type", "Stamp2TargetPage", "Stamp2Text",
        "Stamp3Type", "Stamp3TargetPage", "Stamp3Text", "Stamp4Type", "Stamp4TargetPage",
        "Stamp4Text", "Stamp5Type", "Stamp5TargetPage", "Stamp5Text", "Stamp6Type",
        "Stamp6TargetPage", "Stamp6Text", "TonerSave"};
    // Checks the list literal itself, so a dropped or doubled name shows up here rather than as a
    // confusing key mismatch.
    ASSERT_EQ(expectedKeys.size(), 64);

    // Default-constructed from no text at all; ToJson must still write every key.
    KivMfpCopyStartParam copy;
    const QString json = copy.ToJson();
    EXPECT_EQ(jsontest::Keys(json), expectedKeys);

    const rapidjson::Document doc = jsontest::ParseObject(json);
    int numbers = 0, flags = 0, texts = 0;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const rapidjson::Value &v = it->value;
        if (v.IsInt()) {
            ++numbers;
            EXPECT_EQ(v.GetInt(), 0) << it->name.GetString();
        } else if (v.IsBool()) {
            ++flags;
            EXPECT_FALSE(v.GetBool()) << it->name.GetString();
        } else {
            // Any value that is not an int, a bool or a string, such as null, stops the test here.
            ASSERT_TRUE(v.IsString()) << it->name.GetString();
            ++texts;
            EXPECT_EQ(v.GetStringLength(), 0u) << it->name.GetString();
        }
    }
    // 13 + 7 + 44 = 64, so every key falls into exactly one of the three kinds.
    EXPECT_EQ(numbers, 13);
    EXPECT_EQ(flags, 7);
    EXPECT_EQ(texts, 44);
}

} // namespace
