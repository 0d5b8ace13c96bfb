#ifndef UILANGUAGE_H
#define UILANGUAGE_H

#include <QString>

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

#endif // UILANGUAGE_H
