// wekCommon: scan keywords to and from their Chinese and Russian labels.
#include "wekcommon.h"

namespace {

// Which directions a row takes part in.
enum Direction : unsigned {
    // Bit flags, one per lookup direction. A row ORs them into its directions field, and
    // translate() tests one bit at a time, so a row can serve one way and not the other.
    EnToCh = 1u << 0,
    ChToEn = 1u << 1,
    EnToRu = 1u << 2,
    RuToEn = 1u << 3,
    AllDirections = EnToCh | ChToEn | EnToRu | RuToEn,
};

// One keyword with its two labels. translate() reads the source and target columns through member
// pointers, so one table serves all four lookups.
struct KeywordRow
{
    const char *keyword;
    const char *chinese;
    const char *russian; // nullptr: no Russian label
    unsigned directions;
};

// Rows are searched in order and the first match wins. Rows marked EnToCh only (yes, no,
// duplexManual) leave their label unchanged when it is turned back to English. ChToEn-only rows
// leave the English keyword untranslated. Where the Russian column repeats the keyword, as for
// multi_crop, both Russian lookups give the same text back.
const KeywordRow kKeywordRows[] = {
    {"auto", "自动", "Ауто", AllDirections},
    {"yes", "是", nullptr, EnToCh},
    {"no", "否", nullptr, EnToCh},
    {"fullcolor", "彩色", "Цвет", AllDirections},
    {"grayscale", "灰度", "Степень серого", AllDirections},
    {"monochrome", "黑白", "Чёрно_белый", AllDirections},
    {"feeder", "送稿器", "Редактор", AllDirections},
    {"platen", "玻璃台", "Платформа", AllDirections},
    {"text", "文本", "Текст", AllDirections},
    {"text_print_photo", "文本打印照片", "Текст_Печать_Фотографии", AllDirections},
    {"print_photo", "打印照片", "Печать_Фотографии", AllDirections},
    {"text_photo", "文本照片", "Текст_Фотографии", AllDirections},
    {"photo", "照片", "Фотографии", AllDirections},
    {"simplex", "单面", "Односторонний", AllDirections},
    {"duplex", "双面", "Двойной", AllDirections},
    {"duplexManual", "双面(手动)", nullptr, EnToCh},
    {"book", "书本", "Книги", AllDirections},
    {"tablet", "平板", "Плита", AllDirections},
    {"none", "无", "Нет", AllDirections},
    {"low", "低", "Низкий", AllDirections},
    {"middle", "中等", "Средний", AllDirections},
    {"high", "高", "Высокий", AllDirections},
    {"rot_off", "0度", "0_градусов", AllDirections},
    {"rot_90", "90度", "90_градусов", AllDirections},
    {"blank_page_skip", "跳过空白页", "Пропустить", AllDirections},
    {"blank_and_back_shadow_skip", "跳过空白和背影页", "blank_and_back_shadow_skip", AllDirections},
    {"multi_crop", "多样本随机裁剪", "multi_crop", AllDirections},
    {"photo_crop", "照片裁剪", "photo_crop", AllDirections},
    {"Normal1", "正常1", "Нормальный_1", AllDirections},
    {"Normal2", "正常2", "Нормальный_2", AllDirections},
    {"Hou1", "厚1", "Толщина_1", AllDirections},
    {"Hou2", "厚2", "Толщина_2", AllDirections},
    {"bao", "薄", "Б", AllDirections},
    {"compact_pdf", "压缩pdf", nullptr, ChToEn},
    {"encrypt_pdf", "加密pdf", nullptr, ChToEn},
    {"ocr_pdf", "可搜索pdf", nullptr, ChToEn},
};

using Column = const char *KeywordRow::*;

// Exact, case-sensitive match on the source column; unknown text comes back unchanged.
QString translate(const QString &text, Direction direction, Column from, Column to)
{
    for (const KeywordRow &row : kKeywordRows) {
        // A row counts only when it carries the asked direction bit and both columns are set, so a
        // null Russian label is never matched or returned.
        if (!(row.directions & direction) || !(row.*from) || !(row.*to))
            continue;
        // Each row is decoded from UTF-8 before an exact comparison. For example,
        // translate("grayscale", EnToRu, ...) stops at the fifth row and returns its Russian
        // label.
        if (text == QString::fromUtf8(row.*from))
            return QString::fromUtf8(row.*to);
    }
    // Unknown text, empty text included, comes back as given, so a caller cannot tell a miss from
    // a label equal to its input.
    return text;
}

} // namespace

QString wekCommon::covertScanPramEnToCh(QString text)
{
    return translate(text, EnToCh, &KeywordRow::keyword, &KeywordRow::chinese);
}

QString wekCommon::covertScanPramChToEn(QString text)
{
    return translate(text, ChToEn, &KeywordRow::chinese, &KeywordRow::keyword);
}

QString wekCommon::covertScanPramEnToRussian(QString text)
{
    return translate(text, EnToRu, &KeywordRow::keyword, &KeywordRow::russian);
}

QString wekCommon::covertScanPramRussianToEn(QString text)
{
    return translate(text, RuToEn, &KeywordRow::russian, &KeywordRow::keyword);
}
