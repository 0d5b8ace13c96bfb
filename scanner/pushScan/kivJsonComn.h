#ifndef KIVJSONCOMN_H
#define KIVJSONCOMN_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <rapidjson/document.h>

// Byte and JSON readers of the heartbeat's message body. They follow the
// library's own readers exactly, so they simply use them.
class kivJsonComn : public QObject
{
    Q_OBJECT
public:
    // Little-endian readers; a byte past the end of the array counts as 0.
    static quint16 GetUint16(QByteArray &data, int index);
    static quint32 GetUint32(QByteArray &data, int index);

    // The first member named `key` whose value is a string; `def` when there
    // is none or that string is empty. Members of another type are passed over.
    static QString GetStringValue(const rapidjson::Document &doc, const QString &key, const QString &def);
};

#endif // KIVJSONCOMN_H
