#ifndef UILANGUAGE_H
#define UILANGUAGE_H

#include <QString>
#include <functional>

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

// The translator file beside the program for a language word:
// appDir + "/kiv_English.qm", "/kiv_Russian.qm" or "/kiv_Chinese.qm".
QString uiTranslatorPath(const QString &appDir, const QString &languageWord);

// Installs the translator file in the application only while `retranslate`
// runs, so the form's texts take that file's renderings and no translator
// stays installed afterwards. A missing or unreadable file leaves the source
// texts. Returns whether the file was loaded.
bool retranslateWith(const QString &qmPath, const std::function<void()> &retranslate);

#endif // UILANGUAGE_H
