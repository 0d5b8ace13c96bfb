/*
 * Maps a language tag to a translator file beside the program, then wraps one retranslate call.
 * The translator lives only in applyFile: it is installed, used by the callback and removed again,
 * so later tr() lookups never see it.
 */
#include "uiTranslator.h"

#include "kivCommonDef.h"
#include "kivLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

QString uiTranslator::fileNameFor(const QString &language)
{
    if (language == IS_ENGLISH_SHOW)
        return QStringLiteral("kiv_English.qm");
    if (language == IS_RUSSIAN_SHOW)
        return QStringLiteral("kiv_Russian.qm");
    return QStringLiteral("kiv_Chinese.qm");
}

QString uiTranslator::filePathFor(const QString &language)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileNameFor(language);
}

bool uiTranslator::applyWith(const QString &language, const std::function<void()> &retranslate)
{
    const QString path = filePathFor(language);
    KIV_LOG_INFO("lan path is {}", path);
    return applyFile(path, retranslate);
}

bool uiTranslator::applyFile(const QString &path, const std::function<void()> &retranslate)
{
    // A local object, so it must be removed before the function returns. The texts retranslate has
    // already set keep their translated values.
    QTranslator translator;
    const bool loaded = translator.load(path);
    qDebug() << "bload is " << loaded;
    if (loaded)
        QCoreApplication::installTranslator(&translator);
    // Runs even when loading failed, so the window still gets its Chinese source texts.
    retranslate();
    if (loaded)
        QCoreApplication::removeTranslator(&translator);
    return loaded;
}
