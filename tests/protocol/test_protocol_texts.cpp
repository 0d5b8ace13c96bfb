// The controller's texts: error-code descriptions and the state words,
// messages and hints, in the language chosen when it is built.
#include "protocolTestSupport.h"

#include "common/wekcommon.h"

#include <gtest/gtest.h>

namespace {

// Sets the language before building, since the controller takes its texts at construction.
std::unique_ptr<protocolClient> controllerIn(const char *languageTag)
{
    wekCommon::setLanguageShow(QString::fromUtf8(languageTag));
    // No device: nothing is started, only the texts matter.
    return std::make_unique<protocolClient>(QString(), nullptr);
}

// Known codes map to fixed texts in each language. Any other code, negative ones included, gives
// that language's error-code prefix followed by the number.
TEST(ControllerTexts, CodeDescriptionsByLanguage)
{
    const struct
    {
        const char *tag;
        int code;
        const char *expected;
    } cases[] = {
        {"english", 0, "OK,correct"},
        {"chinese", 0, "OK,正确"},
        {"english", 10, "error code:10"},
        {"english", 255, "error code:255"},
        {"english", -30000001, "error code:-30000001"},
        {"chinese", -30000001, "错误码:-30000001"},
        {"russian", 7777, "Код ошибки:7777"},
        {"russian", 1282, "Продолжить сканирование"},
        {"english", 1282, "scan continue"},
        {"chinese", 1282, "继续扫描"},
        {"chinese", 2, "消息类型错误，不支持"},
        {"chinese", 259, "超过了最大的任务队列，最大8个"},
        {"chinese", 270, "获取文件超时、请检查设备"},
        {"russian", 6, "Файл не существует Пожалуйста"},
        {"english", 1283, "Service generation file failed"},
        // Tags are compared exactly: anything else gives Chinese.
        {"English", 0, "OK,正确"},
        {"RUSSIAN", 9, "取消"},
        {"", 262, "操作失败"},
        {"french", 10, "错误码:10"},
    };
    // A fresh controller is built for each row, because the language is read only at construction.
    for (const auto &c : cases) {
        const auto controller = controllerIn(c.tag);
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(controller->covertDescription(c.code, QStringLiteral("library text")), expected)
            << c.tag << " " << c.code;
        // The library's own text never enters the result.
        EXPECT_EQ(controller->covertDescription(c.code, QStringLiteral("other")), expected) << c.tag << " " << c.code;
    }
}

TEST(ControllerTexts, TableIsFixedAtConstruction)
{
    const auto english = controllerIn("english");
    // Some table entries keep leading or trailing spaces, and the checks include them.
    const stProtocolLanguageShow &en = protocolClientTestAccess::texts(english.get());
    EXPECT_EQ(en.strRun, "run");
    EXPECT_EQ(en.strDisconnect, "disconnect");
    EXPECT_EQ(en.strNotConnected, "Scanner not connected ");
    EXPECT_EQ(en.strAllBlankHint, " Please confirm if all original pages are blank");
    EXPECT_EQ(en.strContinueNeedPlaten, "scan continue: oriSoucre please select platen");

    // A later change of the language reaches neither table nor descriptions.
    wekCommon::setLanguageShow(QStringLiteral("russian"));
    // init with an empty text re-targets the controller but does not reload its texts.
    english->init(QString());
    EXPECT_EQ(protocolClientTestAccess::texts(english.get()).strRun, "run");
    // The descriptions stay English as well.
    EXPECT_EQ(english->covertDescription(9, QString()), "Cancelled");

    const auto russian = controllerIn("russian");
    const stProtocolLanguageShow &ru = protocolClientTestAccess::texts(russian.get());
    EXPECT_EQ(ru.strRun, QStringLiteral("Работает"));
    EXPECT_EQ(ru.strNotConnected, QStringLiteral("Сканер не подключен "));
    EXPECT_EQ(ru.strAllBlankHint, QStringLiteral(" Пожалуйста, убедитесь, что оригинал полностью пуст."));

    // A tag that differs only in letter case is not matched, so it gives the Chinese table.
    const auto chinese = controllerIn("English");
    const stProtocolLanguageShow &zh = protocolClientTestAccess::texts(chinese.get());
    EXPECT_EQ(zh.strRun, QStringLiteral("运行"));
    EXPECT_EQ(zh.strDisconnect, QStringLiteral("脱机"));
    EXPECT_EQ(zh.strScanTimeout, QStringLiteral("扫描超时、请重新扫描"));
    EXPECT_EQ(zh.strNotConnected, QStringLiteral("扫描仪未连接 "));
    EXPECT_EQ(zh.strAllBlankHint, QStringLiteral(" 请确认原稿是否全部是空白页"));
}

} // namespace
