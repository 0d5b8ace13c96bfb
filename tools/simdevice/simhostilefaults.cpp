#include "simhostilefaults.h"

#include "simframe.h"
#include "simr7700stream.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kivsim {

namespace {

// Bytes that never hold AA 55, so no frame start can be found in them.
class JunkStream : public SimByteStream
{
public:
    QByteArray read(qint64 maxBytes) override
    {
        const qint64 n = qMin(maxBytes, SimHostileFaults::kJunkCapBytes - m_sent);
        QByteArray out(int(qMax<qint64>(0, n)), Qt::Uninitialized);
        for (int i = 0; i < out.size(); ++i)
            out[i] = char((m_sent + i) % 0x55);
        m_sent += out.size();
        return out;
    }
    bool atEnd() const override { return m_sent >= SimHostileFaults::kJunkCapBytes; }

private:
    qint64 m_sent = 0;
};

// The first frame of an answer: its header fields and (decoded) JSON, found
// at the start of the first in-memory item.
struct FirstFrame
{
    int item = -1;
    quint32 total = 0;
    quint16 type = 0;
    quint16 encoding = 0;
    QByteArray json;
    QByteArray rest; // what follows the JSON in that item
};

FirstFrame firstFrame(const SimResponse &response)
{
    FirstFrame f;
    for (int i = 0; i < response.items.size(); ++i) {
        const SimOutputItem &item = response.items.at(i);
        if (item.kind != SimOutputItem::Kind::Bytes || item.bytes.size() < simframe::kHeaderSize)
            continue;
        const char *p = item.bytes.constData();
        if (quint8(p[0]) != simframe::kMagic0 || quint8(p[1]) != simframe::kMagic1)
            continue;
        f.item = i;
        f.total = simframe::readU32(p + 2);
        f.type = simframe::readU16(p + 6);
        f.encoding = simframe::readU16(p + 8);
        const int jsonLength = simframe::readU16(p + 10);
        f.json = simframe::encodeJson(item.bytes.mid(simframe::kHeaderSize, jsonLength), f.encoding);
        f.rest = item.bytes.mid(simframe::kHeaderSize + jsonLength);
        return f;
    }
    return f;
}

// Replaces the first frame's JSON, keeping its file bytes and everything after.
void replaceJson(SimResponse &response, const FirstFrame &f, const QByteArray &json)
{
    const qint64 fileLength = qint64(f.total) - simframe::kOverhead - simframe::readU16(
                                  response.items[f.item].bytes.constData() + 10);
    response.items[f.item].bytes = simframe::headAndJson(f.type, f.encoding, json, fileLength) + f.rest;
}

QByteArray quoted(const QString &text)
{
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

} // namespace

void SimHostileFaults::apply(const SimFaultRule &rule, SimResponse &response)
{
    if (rule.fault == SimFault::JunkForever) {
        response.items.clear();
        response.items.append(SimOutputItem::ofStream(std::make_shared<JunkStream>()));
        response.closeAfter = true;
        return;
    }
    // An R7700 transfer is made while it is written: the stream itself misbehaves.
    for (SimOutputItem &item : response.items) {
        auto *r7700 = dynamic_cast<SimR7700Stream *>(item.stream.get());
        if (!r7700)
            continue;
        if (rule.fault == SimFault::DuplicateFileName)
            r7700->setDecoyFileName(rule.fileName);
        else if (rule.fault == SimFault::FileWithoutBytes)
            r7700->setWithoutBytes();
        return;
    }
    const FirstFrame f = firstFrame(response);
    if (f.item < 0)
        return;
    switch (rule.fault) {
    case SimFault::FileWithoutBytes:
        // The same JSON, nothing else: no file part, no streamed bytes.
        response.items.clear();
        response.items.append(SimOutputItem::ofBytes(simframe::encode(f.type, f.encoding, f.json)));
        break;
    case SimFault::DuplicateFileName: {
        // A parser taking the first key reads the decoy, one taking the last the file's own name.
        const int brace = f.json.indexOf('{');
        if (brace >= 0)
            replaceJson(response, f,
                        f.json.left(brace + 1) + "\"FileName\":" + quoted(rule.fileName) + ","
                            + f.json.mid(brace + 1));
        break;
    }
    case SimFault::BadJson:
        replaceJson(response, f, f.json.left(qMax(1, f.json.size() - 1)) + ",");
        break;
    default:
        break;
    }
}

} // namespace kivsim
