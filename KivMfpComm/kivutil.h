#ifndef KIVUTIL_H
#define KIVUTIL_H

#include "kivmfpcomm_global.h"

#include <QByteArray>
#include <QString>
#include <rapidjson/document.h>

// Stateless helpers of the library: little-endian byte readers, typed getters
// over a parsed JSON document, a key-path lookup in JSON text, an event-loop
// sleep and a few small conveniences. None of them throws.
class KIVMFPCOMM_EXPORT KivUtil
{
public:
    // Little-endian readers; a byte outside the array counts as 0.
    static quint8 GetUint8(QByteArray &bytes, int index);
    static quint16 GetUint16(QByteArray &bytes, int index);
    static quint32 GetUint32(QByteArray &bytes, int index);

    // First member named `key` whose value has the getter's type, else `def`.
    static int GetIntValue(const rapidjson::Document &doc, const QString &key, int def);
    static bool GetBoolValue(const rapidjson::Document &doc, const QString &key, bool def);
    static QString GetStringValue(const rapidjson::Document &doc, const QString &key, QString def);

    // Value at a "/"-separated key path of JSON text, as text; empty when absent.
    static QString ParseJsonValue(const QString &json, const QString &path);

    // Waits in a local event loop, so the thread keeps delivering its events.
    static void SleepMs(int ms);

    static QString GetApplicationDir();
    static QString GetGuid();
    static QString GetCurDate();
    static QString GetCurTime();
    static QString BoolToStr(bool value);
    static QString GetLocalAddress();
    static QByteArray HttpGet(const QString &address);
    static void LogInfo(QString text);
    static QString ParseHtml(QString &page, QString tag, QString startMark, QString endMark,
                             QString skipChars);
};

#endif // KIVUTIL_H
