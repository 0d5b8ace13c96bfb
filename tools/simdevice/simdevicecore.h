#ifndef KIVSIM_SIMDEVICECORE_H
#define KIVSIM_SIMDEVICECORE_H

#include "simdocument.h"
#include "simframelog.h"
#include "simscantask.h"
#include "simscript.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QQueue>

namespace kivsim {

// State shared by the test's thread (configuration, log) and the device
// thread (connections answering requests). Every member is behind one lock,
// held only for short look-ups.
class SimDeviceCore
{
public:
    SimDeviceCore();

    // Reply encoding: -1 mirrors the request's encoding.
    void setReplyEncoding(int encoding);
    void setReplyEncoding(quint16 requestType, int encoding);
    quint16 replyEncodingFor(quint16 requestType, quint16 requestEncoding) const;

    // Fields merged over the device's default reply JSON for one request type.
    void setReplyFields(quint16 requestType, const QJsonObject &fields);
    QJsonObject withReplyFields(quint16 requestType, QJsonObject reply) const;

    void queueResponse(quint16 requestType, const SimScriptedResponse &response);
    bool takeScriptedResponse(quint16 requestType, SimScriptedResponse *out);

    void addFault(const SimFaultRule &rule);
    void clearFaults();
    bool takeFault(quint16 requestType, SimFaultRule *out);
    void setNoiseBytes(const QByteArray &noise);
    QByteArray noiseBytes() const;

    void setScanScript(const SimScanScript &script);
    SimScanStatus scanStatus() const;
    template <typename F>
    auto withScanTask(F &&f)
    {
        QMutexLocker lock(&m_mutex);
        return f(m_scan);
    }

    void setPrintSteps(const QVector<SimTaskStep> &steps);
    QString startPrintTask();
    // The next print-query answer; false when the task id is not the current one.
    bool nextPrintStep(const QString &taskId, SimTaskStep *step);
    QString startCopyTask();

    // Documents made of the pages; its own lock, so a long making does not
    // hold up the device's other answers.
    SimDocuments &documents() { return m_documents; }

    SimFrameLog &log() { return m_log; }
    const SimFrameLog &log() const { return m_log; }

    void setIdleTimeoutMs(int ms);
    int idleTimeoutMs() const;

    static constexpr int kMaxConnections = 64;
    static constexpr int kMaxQueuedResponses = 1000;

private:
    mutable QMutex m_mutex;
    int m_replyEncoding = -1;
    QHash<quint16, int> m_replyEncodingByType;
    QHash<quint16, QJsonObject> m_replyFields;
    QHash<quint16, QQueue<SimScriptedResponse>> m_scripted;
    QVector<SimFaultRule> m_faults;
    QByteArray m_noise;
    SimScanTask m_scan;
    QVector<SimTaskStep> m_printSteps;
    QString m_printTaskId;
    int m_printCursor = 0;
    int m_printTasks = 0;
    int m_copyTasks = 0;
    int m_idleTimeoutMs = 300000;
    SimFrameLog m_log;
    SimDocuments m_documents;
};

} // namespace kivsim

#endif
