// Every key read by a constructor is the one its ToJson writes, into the same
// member; texts stop at a NUL on the way out.

#include "json_test_util.h"
#include "message_cases.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs over the same body cases as the defaults suite.
class MessageRoundTrip : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(MessageRoundTrip, EveryKeyChangedSurvivesConstructAndWrite)
{
    const MessageCase &c = GetParam();
    // Every value is changed from its default; ASSERT_NE makes sure the helper really changed
    // something.
    const QString changed = jsontest::WithEveryValueChanged(QString::fromUtf8(c.emptyObjectJson));
    ASSERT_NE(changed, QString::fromUtf8(c.emptyObjectJson));
    // The output equals the input only if each key was read into a member and that member was
    // written back under the same key.
    EXPECT_EQ(c.rewrite(changed), changed);
}

TEST_P(MessageRoundTrip, KeysGivenInAnotherOrderAreWrittenInTheBodysOrder)
{
    const MessageCase &c = GetParam();
    const QString changed = jsontest::WithEveryValueChanged(QString::fromUtf8(c.emptyObjectJson));
    rapidjson::Document doc = jsontest::ParseObject(changed);
    rapidjson::Document reversed(rapidjson::kObjectType);
    // Rebuilds the object with its members in reverse order; AddMember moves each name and value
    // out of doc, so doc is not used afterwards.
    for (auto it = doc.MemberEnd(); it != doc.MemberBegin();) {
        --it;
        reversed.AddMember(it->name, it->value, reversed.GetAllocator());
    }
    // The output must match the original order, so the written order is fixed by the body, not by
    // the input.
    EXPECT_EQ(c.rewrite(jsontest::Write(reversed)), changed);
}

INSTANTIATE_TEST_SUITE_P(AllBodies, MessageRoundTrip, ::testing::ValuesIn(kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(MessageRoundTrip, CopiesAreIndependentValues)
{
    KivMfpScanStartResult original(QStringLiteral(R"({"TaskId":"t1","PagesPerFile":3})"));
    // After the copy, a change to the original must not show in the copy.
    KivMfpScanStartResult copy = original;
    original.TaskId = QStringLiteral("t2");
    EXPECT_EQ(copy.TaskId, "t1");
    EXPECT_EQ(copy.PagesPerFile, 3);
}

// Returned replies are deleted through the base pointer by the application.
TEST(MessageRoundTrip, ReplyWritesItsOwnKeysThroughTheBase)
{
    std::unique_ptr<KivMfpBaseResult> reply(
        new KivMfpGetFileResult(QStringLiteral(R"({"ErrorCode":6,"FileName":"p.jpg","FileCount":1})")));
    // The keys come from the file reply even though ToJson is called through the base pointer.
    EXPECT_EQ(jsontest::Keys(reply->ToJson()),
              QStringList({"ErrorCode", "Description", "ErrorDetails", "FileName", "FileCount", "FileSize",
                           "PartId"}));

    // The base alone writes only its three keys.
    KivMfpBaseResult plain;
    plain.ErrorCode = 9;
    plain.Description = QStringLiteral("取消");
    EXPECT_EQ(plain.ToJson(), QStringLiteral(R"({"ErrorCode":9,"Description":"取消","ErrorDetails":""})"));
}

TEST(NulInText, WrittenOnlyUpToTheNul)
{
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    // Each case pairs a writer with a fragment its output must contain.
    const struct {
        const char *what;
        std::function<QString()> write;
        const char *expectedPart;
    } cases[] = {
        {"scan start file name",
         [&] {
             KivMfpScanStartParam p(QStringLiteral("{}"));
             p.FileName = withNul;
             return p.ToJson();
         },
         R"("FileName":"ab",)"},
        {"task id",
         [&] {
             KivMfpTaskParam p(QStringLiteral("{}"));
             p.TaskId = withNul;
             return p.GetJson();
         },
         R"({"TaskId":"ab","FileName":""})"},
        {"reply description",
         [&] {
             KivMfpGetFileResult r(QString{});
             r.Description = withNul;
             return r.ToJson();
         },
         R"("Description":"ab",)"},
        {"leading nul",
         [&] {
             KivMfpGetFileParam p(QStringLiteral("{}"));
             // A NUL in first position leaves an empty string.
             p.FileName = QChar(0) + QStringLiteral("x");
             return p.ToJson();
         },
         R"({"FileName":""})"},
        {"copy start text",
         [&] {
             KivMfpCopyStartParam p;
             p.Stamp6Text = withNul;
             return p.ToJson();
         },
         R"("Stamp6Text":"ab",)"},
    };
    for (const auto &c : cases) {
        const QString json = c.write();
        EXPECT_TRUE(json.contains(QString::fromUtf8(c.expectedPart))) << c.what << ": " << json.toStdString();
        // Besides the fragment being present, "cd" must appear nowhere in the output.
        EXPECT_FALSE(json.contains(QStringLiteral("cd"))) << c.what;
    }
}

TEST(CopyStart, MembersAreWrittenUnderTheirKeys)
{
    KivMfpCopyStartParam copy;
    copy.Copies = 3;
    copy.Offset = true;
    copy.CardShotFitPage = true;
    copy.StampDigitNumber = -4;
    copy.EraseDuplexMode = QStringLiteral("both");
    copy.TonerSave = QStringLiteral("on");
    const rapidjson::Document doc = jsontest::ParseObject(copy.ToJson());
    EXPECT_EQ(doc["Copies"].GetInt(), 3);
    EXPECT_TRUE(doc["Offset"].GetBool());
    EXPECT_TRUE(doc["CardShotFitPage"].GetBool());
    // EraseSideTop was never set and stays false, so setting the flags beside it did not spill
    // over.
    EXPECT_FALSE(doc["EraseSideTop"].GetBool());
    EXPECT_EQ(doc["StampDigitNumber"].GetInt(), -4);
    EXPECT_STREQ(doc["EraseDuplexMode"].GetString(), "both");
    EXPECT_STREQ(doc["TonerSave"].GetString(), "on");
}

} // namespace
