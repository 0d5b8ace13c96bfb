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

// One text of a window's language table, in the three languages (UTF-8).
struct uiTextRow
{
    const char *english;
    const char *russian;
    const char *chinese;
};

// Fills every field of a window's text record from its row of the table, in
// the display language; fields and rows pair up by position.
template <typename Record, std::size_t N>
void fillUiTexts(Record &record, QString Record::*const (&fields)[N], const uiTextRow (&rows)[N], UiLanguage language)
{
    for (std::size_t i = 0; i < N; ++i)
        record.*fields[i] = QString::fromUtf8(uiTextOf(language, rows[i].english, rows[i].russian, rows[i].chinese));
}

#endif // UILANGUAGE_H
