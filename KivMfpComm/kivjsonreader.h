#ifndef KIVJSONREADER_H
#define KIVJSONREADER_H

// Internal helper of the message classes: parses one JSON body and reads its
// keys through the KivUtil getters. When the text does not parse, no key is
// read and every target keeps the value it had.

#include "kivutil.h"

#include <QByteArray>
#include <QString>
#include <rapidjson/document.h>

class KivJsonReader
{
public:
    explicit KivJsonReader(const QString &json)
    {
        const QByteArray utf8 = json.toUtf8();
        // Strict JSON as by default, read up to the first NUL. The iterative
        // parser accepts the same texts; it only keeps deeply nested input from
        // a device from exhausting the thread's stack.
        m_parsed = !m_doc.Parse<rapidjson::kParseIterativeFlag>(utf8.constData()).HasParseError();
    }

    KivJsonReader(const KivJsonReader &) = delete;
    KivJsonReader &operator=(const KivJsonReader &) = delete;

    bool Parsed() const { return m_parsed; }

    void Int(const char *key, int &target, int def) const
    {
        if (m_parsed)
            target = KivUtil::GetIntValue(m_doc, QString::fromLatin1(key), def);
    }

    // A counter the device sends as a 32-bit integer but means unsigned.
    void UInt32(const char *key, quint64 &target) const
    {
        if (m_parsed)
            target = static_cast<quint32>(KivUtil::GetIntValue(m_doc, QString::fromLatin1(key), 0));
    }

    void Bool(const char *key, bool &target, bool def) const
    {
        if (m_parsed)
            target = KivUtil::GetBoolValue(m_doc, QString::fromLatin1(key), def);
    }

    void Text(const char *key, QString &target, const QString &def = QString()) const
    {
        if (m_parsed)
            target = KivUtil::GetStringValue(m_doc, QString::fromLatin1(key), def);
    }

private:
    rapidjson::Document m_doc;
    bool m_parsed = false;
};

#endif // KIVJSONREADER_H
