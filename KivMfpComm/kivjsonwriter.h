#ifndef KIVJSONWRITER_H
#define KIVJSONWRITER_H

// Internal helper of the message classes: writes one compact JSON object,
// key by key, so that every ToJson body is a plain list of its keys.

#include <QByteArray>
#include <QString>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

class KivJsonWriter
{
public:
    KivJsonWriter() : m_writer(m_buffer) { m_writer.StartObject(); }

    KivJsonWriter(const KivJsonWriter &) = delete;
    KivJsonWriter &operator=(const KivJsonWriter &) = delete;

    void Int(const char *key, int value)
    {
        WriteKey(key);
        m_writer.Int(value);
    }

    void Bool(const char *key, bool value)
    {
        WriteKey(key);
        m_writer.Bool(value);
    }

    // The device's C side reads texts up to the first NUL, so nothing after
    // one is sent.
    void Text(const char *key, const QString &value)
    {
        WriteKey(key);
        const QByteArray utf8 = value.toUtf8();
        int length = utf8.indexOf('\0');
        if (length < 0)
            length = utf8.size();
        m_writer.String(utf8.constData(), static_cast<rapidjson::SizeType>(length));
    }

    // Closes the object; call once, after the last key.
    QString Finish()
    {
        m_writer.EndObject();
        return QString::fromUtf8(m_buffer.GetString(), static_cast<int>(m_buffer.GetSize()));
    }

private:
    void WriteKey(const char *key)
    {
        m_writer.Key(key, static_cast<rapidjson::SizeType>(std::strlen(key)));
    }

    rapidjson::StringBuffer m_buffer;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer;
};

#endif // KIVJSONWRITER_H
