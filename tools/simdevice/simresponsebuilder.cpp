/*
 * Collects the frames of one answer as output items in a SimResponse until take() hands them over
 * and starts a fresh one. Plain frames are encoded whole into a single bytes item. File frames are
 * split into a header-and-JSON item, a stream item that reads the served file while it is written,
 * and a trailer item, so the file bytes come from the stream and not from a byte array. The
 * builder's encoding applies to every frame unless a call overrides it.
 */
#include "simresponsebuilder.h"

#include "simfilestream.h"
#include "simframe.h"
#include "simscript.h"

#include <QJsonDocument>

namespace kivsim {

SimResponseBuilder::SimResponseBuilder(quint16 encoding) : m_encoding(encoding) {}

QByteArray SimResponseBuilder::toJson(const QJsonObject &json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

QJsonObject SimResponseBuilder::baseReply(int code, const QString &description, const QString &details)
{
    QJsonObject o;
    o.insert(QStringLiteral("ErrorCode"), code);
    o.insert(QStringLiteral("Description"), description);
    o.insert(QStringLiteral("ErrorDetails"), details);
    return o;
}

QJsonObject SimResponseBuilder::taskStateReply(const SimTaskStep &step, const QString &taskId,
                                               const QString &originalSource)
{
    QJsonObject o = baseReply(step.errorCode, step.description, step.errorDetails);
    o.insert(QStringLiteral("State"), step.state);
    o.insert(QStringLiteral("TaskId"), taskId);
    o.insert(QStringLiteral("PageCount"), step.pageCount);
    o.insert(QStringLiteral("OriginalSource"), originalSource);
    o.insert(QStringLiteral("FileCreationStatus"), QString());
    return o;
}

void SimResponseBuilder::addFrame(quint16 wireType, const QJsonObject &json)
{
    addFrame(wireType, toJson(json), QByteArray());
}

void SimResponseBuilder::addFrame(quint16 wireType, const QByteArray &jsonText, const QByteArray &file,
                                  int encodingOverride, bool rawFile)
{
    // A negative override, the default -1, keeps the builder's encoding; any value from 0 up is
    // used as the frame's encoding.
    const quint16 enc = encodingOverride >= 0 ? quint16(encodingOverride) : m_encoding;
    // Only the file bytes are complemented here, and only for encoding 1; rawFile leaves them as
    // they are, as for R7700-family frames.
    const QByteArray body = enc == simframe::kEncodingInverted && !rawFile ? simframe::inverted(file) : file;
    m_response.items.append(SimOutputItem::ofBytes(simframe::encode(wireType, enc, jsonText, body)));
}

void SimResponseBuilder::addFileFrame(quint16 wireType, const QJsonObject &json, const SimServedFile &file)
{
    const qint64 size = file.size();
    m_response.items.append(
        SimOutputItem::ofBytes(simframe::headAndJson(wireType, m_encoding, toJson(json), size)));
    // An empty file gets no stream item, only the head, built with size 0, and the trailer.
    if (size > 0)
        m_response.items.append(SimOutputItem::ofStream(std::make_shared<SimFileStream>(
            file, 0, size, m_encoding == simframe::kEncodingInverted)));
    // The trailer is its own item so it follows the streamed file bytes.
    m_response.items.append(SimOutputItem::ofBytes(simframe::trailer()));
}

void SimResponseBuilder::addStream(std::shared_ptr<SimByteStream> stream)
{
    m_response.items.append(SimOutputItem::ofStream(std::move(stream)));
}

SimResponse SimResponseBuilder::take()
{
    SimResponse out = std::move(m_response);
    // Reset after the move so the next answer built here starts empty.
    m_response = SimResponse();
    return out;
}

} // namespace kivsim
