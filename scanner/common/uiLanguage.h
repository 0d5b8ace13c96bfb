#ifndef UILANGUAGE_H
#define UILANGUAGE_H

#include <QString>
#include <cstddef>

// The display languages of the windows. The language word of the
// configuration is compared case-sensitively: "english" and "russian" choose
// those; any other word means Chinese.
enum class UiLanguage
{
    Chinese,
    English,
    Russian
};

UiLanguage uiLanguageOf(const QString &word);

// Picks the text of the display language from one table row.
const char *uiTextOf(UiLanguage language, const char *english, const char *russian, const char *chinese);

// One text of a window's text record in the three languages (UTF-8): the
// record's field it fills, then its English, Russian and Chinese forms.
template <typename Record>
struct uiTextRow
{
    QString Record::*field;
    const char *english;
    const char *russian;
    const char *chinese;
};

// Fills the record's fields from a window's table, in the display language.
template <typename Record, std::size_t N>
void fillUiTexts(Record &record, const uiTextRow<Record> (&rows)[N], UiLanguage language)
{
    for (const uiTextRow<Record> &row : rows)
        record.*row.field = QString::fromUtf8(uiTextOf(language, row.english, row.russian, row.chinese));
}

#endif // UILANGUAGE_H
