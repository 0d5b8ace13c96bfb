#include "uiLanguage.h"

#include "common/kivCommonDef.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QTranslator>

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

QString uiTranslatorPath(const QString &appDir, const QString &languageWord)
{
    switch (uiLanguageOf(languageWord)) {
    case UiLanguage::English:
        return appDir + QStringLiteral("/kiv_English.qm");
    case UiLanguage::Russian:
        return appDir + QStringLiteral("/kiv_Russian.qm");
    case UiLanguage::Chinese:
        break;
    }
    return appDir + QStringLiteral("/kiv_Chinese.qm");
}

bool retranslateWith(const QString &qmPath, const std::function<void()> &retranslate)
{
    if (!QFileInfo::exists(qmPath))
        qDebug() << "not find" << qmPath;
    QTranslator translator;
    const bool loaded = translator.load(qmPath);
    qDebug() << "translator load" << qmPath << loaded;
    QCoreApplication::installTranslator(&translator);
    retranslate();
    QCoreApplication::removeTranslator(&translator);
    return loaded;
}
