// Scan keyword translation of wekCommon.
#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// One row: a label for the failure message, the conversion to apply, its input and the expected
// output.
struct TranslateCase
{
    const char *direction;
    std::function<QString(QString)> translate;
    const char *input;
    const char *expected;
};
} // namespace

TEST(WekTranslate, TableDirectionsAndExactMatch)
{
    // The four conversions are stored in std::function so that rows for every direction can share
    // one table.
    const auto enToCh = wekCommon::covertScanPramEnToCh;
    const auto chToEn = wekCommon::covertScanPramChToEn;
    const auto enToRu = wekCommon::covertScanPramEnToRussian;
    const auto ruToEn = wekCommon::covertScanPramRussianToEn;
    // Keys that are not found come back unchanged: other case ("Auto"), a trailing space, the
    // empty string, and a value from the other direction such as "ocr_pdf" into Chinese. Some
    // Chinese results, such as 双面(手动) and 是, are not mapped back to English.
    const TranslateCase cases[] = {
        {"en->ch", enToCh, "auto", "自动"},
        {"en->ch", enToCh, "duplexManual", "双面(手动)"},
        {"ch->en", chToEn, "双面(手动)", "双面(手动)"},
        {"en->ch", enToCh, "yes", "是"},
        {"ch->en", chToEn, "是", "是"},
        {"ch->en", chToEn, "否", "否"},
        {"ch->en", chToEn, "可搜索pdf", "ocr_pdf"},
        {"en->ch", enToCh, "ocr_pdf", "ocr_pdf"},
        {"ch->en", chToEn, "压缩pdf", "compact_pdf"},
        {"ch->en", chToEn, "加密pdf", "encrypt_pdf"},
        {"en->ch", enToCh, "Auto", "Auto"},
        {"en->ch", enToCh, "auto ", "auto "},
        {"en->ch", enToCh, "", ""},
        {"ch->en", chToEn, "照片", "photo"},
        {"ch->en", chToEn, "照片裁剪", "photo_crop"},
        {"en->ru", enToRu, "multi_crop", "multi_crop"},
        {"en->ru", enToRu, "bao", "Б"},
        {"en->ru", enToRu, "duplexManual", "duplexManual"},
        {"ru->en", ruToEn, "Чёрно_белый", "monochrome"},
        {"ru->en", ruToEn, "photo_crop", "photo_crop"},
        {"en->ch", enToCh, "Normal2", "正常2"},
        {"ch->en", chToEn, "玻璃台", "platen"},
    };
    for (const TranslateCase &c : cases) {
        EXPECT_EQ(c.translate(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.direction << " of '" << c.input << "'";
    }
}
