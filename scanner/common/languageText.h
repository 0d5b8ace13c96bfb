#ifndef LANGUAGETEXT_H
#define LANGUAGETEXT_H

// User texts that a window keeps in code, one row per text with its three
// languages; the window fills its text record once from the UI language tag.

#include <QString>

struct languageTexts
{
    const char *chinese; // UTF-8
    const char *english;
    const char *russian;
};

// The row's text for the tag, compared exactly: "english" and "russian" pick
// their column, every other tag (also "English") the Chinese one.
QString textInLanguage(const languageTexts &row, const QString &tag);

#endif // LANGUAGETEXT_H
