#ifndef KIVSIM_SIMRESPONSEBUILDER_H
#define KIVSIM_SIMRESPONSEBUILDER_H

#include "simoutput.h"
#include "simservedfile.h"

#include <QJsonObject>

namespace kivsim {

struct SimTaskStep;

// Builds the frames of one answer in the reply's encoding. File bytes of a
// reply are complemented for encoding 1, as a device does on stream links.
class SimResponseBuilder
{
public:
    explicit SimResponseBuilder(quint16 encoding);

    quint16 encoding() const { return m_encoding; }

    void addFrame(quint16 wireType, const QJsonObject &json);
    // encodingOverride -1: the builder's encoding; rawFile: never complement the file bytes.
    void addFrame(quint16 wireType, const QByteArray &jsonText, const QByteArray &file,
                  int encodingOverride = -1, bool rawFile = false);
    // The file part is streamed from the served file while it is written.
    void addFileFrame(quint16 wireType, const QJsonObject &json, const SimServedFile &file);
    void addStream(std::shared_ptr<SimByteStream> stream);
    void setCloseAfter(bool close) { m_response.closeAfter = close; }

    SimResponse take();

    static QByteArray toJson(const QJsonObject &json);
    static QJsonObject baseReply(int code = 0, const QString &description = QString(),
                                 const QString &details = QString());
    // Answer to a scan or print task query.
    static QJsonObject taskStateReply(const SimTaskStep &step, const QString &taskId,
                                      const QString &originalSource = QString());

private:
    quint16 m_encoding;
    SimResponse m_response;
};

} // namespace kivsim

#endif
