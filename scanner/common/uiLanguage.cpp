/*
 * Maps the configuration's language word to a UiLanguage and picks one of a row's three texts.
 * Both fall back to Chinese, so an unknown word still yields a text.
 */
#include "uiLanguage.h"

#include "common/kivCommonDef.h"


UiLanguage uiLanguageOf(const QString &word)
{
    if (word == IS_ENGLISH_SHOW)
        return UiLanguage::English;
    if (word == IS_RUSSIAN_SHOW)
        return UiLanguage::Russian;
    return UiLanguage::Chinese;
}

const char *uiTextOf(UiLanguage language, const char *english, const char *russian, const char *chinese)
{
    switch (language) {
    case UiLanguage::English:
        return english;
    case UiLanguage::Russian:
        return russian;
    case UiLanguage::Chinese:
        break;
    }
    return chinese;
}
