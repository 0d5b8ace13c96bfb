/*
 * Forwards each reader to the KivUtil function of the same name, so the heartbeat body is read
 * exactly as the library reads it.
 */
#include "kivJsonComn.h"

#include "kivutil.h"

quint16 kivJsonComn::GetUint16(QByteArray &data, int index)
{
    return KivUtil::GetUint16(data, index);
}

quint32 kivJsonComn::GetUint32(QByteArray &data, int index)
{
    return KivUtil::GetUint32(data, index);
}

QString kivJsonComn::GetStringValue(const rapidjson::Document &doc, const QString &key, const QString &def)
{
    return KivUtil::GetStringValue(doc, key, def);
}
