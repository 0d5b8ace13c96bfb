/*
 * Picks one column of a text row by exact tag match and falls back to the Chinese text for any
 * other tag.
 */
#include "languageText.h"

#include "kivCommonDef.h"

QString textInLanguage(const languageTexts &row, const QString &tag)
{
    if (tag == IS_ENGLISH_SHOW)
        return QString::fromUtf8(row.english);
    if (tag == IS_RUSSIAN_SHOW)
        return QString::fromUtf8(row.russian);
    return QString::fromUtf8(row.chinese);
}
