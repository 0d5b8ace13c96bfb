#ifndef KIVJSONREADER_H
#define KIVJSONREADER_H

// Internal helper of the message classes: parses one JSON body and reads its
// keys through the KivUtil getters. When the text does not parse, no key is
// read and every target keeps the value it had.
//
// It also holds the one reading rule for JSON from the device, used by the
// message classes, the request exchange and KivUtil::ParseJsonValue alike:
// strict JSON, read up to the first NUL, and no object with the same key
// twice. Parsers disagree on which of two equal keys counts, so such a text
// is refused rather than read one way here and another way elsewhere.

#include "kivutil.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>
#include <rapidjson/document.h>
#include <vector>

class KivJsonReader
{
public:
    explicit KivJsonReader(const QString &json)
    {
        m_parsed = ParseDocument(json.toUtf8(), m_doc);
    }

    // The reading rule: true when `utf8` parses into `doc` and no object in it
    // repeats a key.
    static bool ParseDocument(const QByteArray &utf8, rapidjson::Document &doc)
    {
        // The iterative parser accepts the same texts as the default one; it
        // only keeps deeply nested input from exhausting the thread's stack.
        if (doc.Parse<rapidjson::kParseIterativeFlag>(utf8.constData()).HasParseError())
            return false;
        return !HasRepeatedKey(doc);
    }

    // A reply body as the device must send it: one JSON object under the rule.
    static bool IsReplyObject(const QByteArray &utf8)
    {
        rapidjson::Document doc;
        return ParseDocument(utf8, doc) && doc.IsObject();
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
    // Walks the document without recursion; keys of each object are compared
    // after sorting, so a large hostile object costs n log n, not n squared.
    static bool HasRepeatedKey(const rapidjson::Value &root)
    {
        using Name = std::pair<const char *, rapidjson::SizeType>;
        std::vector<const rapidjson::Value *> pending{&root};
        std::vector<Name> names;
        while (!pending.empty()) {
            const rapidjson::Value *value = pending.back();
            pending.pop_back();
            if (value->IsArray()) {
                for (const auto &item : value->GetArray())
                    pending.push_back(&item);
                continue;
            }
            if (!value->IsObject())
                continue;
            names.clear();
            for (auto it = value->MemberBegin(); it != value->MemberEnd(); ++it) {
                names.emplace_back(it->name.GetString(), it->name.GetStringLength());
                pending.push_back(&it->value);
            }
            const auto less = [](const Name &a, const Name &b) {
                if (a.second != b.second)
                    return a.second < b.second;
                return std::memcmp(a.first, b.first, a.second) < 0;
            };
            std::sort(names.begin(), names.end(), less);
            for (size_t i = 1; i < names.size(); ++i) {
                if (!less(names[i - 1], names[i]))
                    return true;
            }
        }
        return false;
    }

    rapidjson::Document m_doc;
    bool m_parsed = false;
};

#endif // KIVJSONREADER_H
