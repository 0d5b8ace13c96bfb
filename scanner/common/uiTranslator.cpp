#include "uiTranslator.h"

#include "kivCommonDef.h"
#include "kivLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

QString uiTranslator::filePathFor(const QString &language)
{
    QString file = QStringLiteral("/kiv_Chinese.qm");
    if (language == IS_ENGLISH_SHOW)
        file = QStringLiteral("/kiv_English.qm");
    else if (language == IS_RUSSIAN_SHOW)
        file = QStringLiteral("/kiv_Russian.qm");
    return QCoreApplication::applicationDirPath() + file;
}

bool uiTranslator::applyWith(const QString &language, const std::function<void()> &retranslate)
{
    const QString path = filePathFor(language);
    KIV_LOG_INFO("lan path is {}", path);
    QTranslator translator;
    const bool loaded = translator.load(path);
    qDebug() << "bload is " << loaded;
    if (loaded)
        QCoreApplication::installTranslator(&translator);
    retranslate();
    if (loaded)
        QCoreApplication::removeTranslator(&translator);
    return loaded;
}
