/*
 * Reparses the JSON text on every call; text that fails to parse gives an empty object.
 */
#include "simreceivedframe.h"

#include <QJsonDocument>

namespace kivsim {

QJsonObject SimReceivedFrame::jsonObject() const
{
    return QJsonDocument::fromJson(json).object();
}

QString SimReceivedFrame::jsonString(const QString &key) const
{
    return jsonObject().value(key).toString();
}

} // namespace kivsim
