#ifndef JSON_TEST_UTIL_H
#define JSON_TEST_UTIL_H

// Small JSON tools for the message tests: list an object's keys in document
// order and derive related objects from a serialised one.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <ostream>

// Readable QString values in assertion messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace jsontest {

inline rapidjson::Document ParseObject(const QString &json)
{
    rapidjson::Document doc;
    const QByteArray utf8 = json.toUtf8();
    doc.Parse(utf8.constData(), utf8.size());
    return doc;
}

inline QString Write(const rapidjson::Document &doc)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return QString::fromUtf8(buffer.GetString(), static_cast<int>(buffer.GetSize()));
}

inline QStringList Keys(const QString &json)
{
    QStringList keys;
    const rapidjson::Document doc = ParseObject(json);
    if (!doc.IsObject())
        return keys;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it)
        keys << QString::fromUtf8(it->name.GetString(), static_cast<int>(it->name.GetStringLength()));
    return keys;
}

// The same object with every text value emptied.
inline QString WithEmptyTexts(const QString &json)
{
    rapidjson::Document doc = ParseObject(json);
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        if (it->value.IsString())
            it->value.SetString("", doc.GetAllocator());
    }
    return Write(doc);
}

// The same keys, each with a value different from the given one and from
// every other key's value, so a key read into the wrong member shows.
inline QString WithEveryValueChanged(const QString &json)
{
    rapidjson::Document doc = ParseObject(json);
    int index = 0;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it, ++index) {
        if (it->value.IsString()) {
            const QByteArray text = QStringLiteral("值-%1-%2").arg(index).arg(it->name.GetString()).toUtf8();
            it->value.SetString(text.constData(), static_cast<rapidjson::SizeType>(text.size()),
                                doc.GetAllocator());
        } else if (it->value.IsBool()) {
            it->value.SetBool(!it->value.GetBool());
        } else {
            // Alternate signs so negative numbers are covered too.
            it->value.SetInt(index % 2 ? -(1000 + index) : 1000 + index);
        }
    }
    return Write(doc);
}

} // namespace jsontest

#endif // JSON_TEST_UTIL_H
