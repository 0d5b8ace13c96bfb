/*
 * Keeps all device configuration and task state behind one mutex, shared by the caller's thread
 * and the device thread. Each setter and query takes the lock only for a short copy or update.
 * Scripted responses and fault rules are used up as they are taken. Print queries walk a cursor
 * through the configured steps. Documents are handled outside this mutex.
 */
#include "simdevicecore.h"

namespace kivsim {

SimDeviceCore::SimDeviceCore()
{
    // Noise that walks a reader's magic search through its branches: a stray
    // byte, 0xAA followed by a non-magic byte, a lone trailer pair.
    m_noise = QByteArray::fromHex("12aa003155" "00aa13");
    // With these defaults, the first print query answers STARTED and every later query answers the
    // FINISHED step, because nextPrintStep stops at the last step.
    m_printSteps = {SimTaskStep::of(QStringLiteral("STARTED")), SimTaskStep::of(QStringLiteral("FINISHED"), 1)};
}

void SimDeviceCore::setReplyEncoding(int encoding)
{
    QMutexLocker lock(&m_mutex);
    m_replyEncoding = encoding;
}

void SimDeviceCore::setReplyEncoding(quint16 requestType, int encoding)
{
    QMutexLocker lock(&m_mutex);
    m_replyEncodingByType.insert(requestType, encoding);
}

// A per-type entry wins over the global setting; only a negative choice mirrors. Example with no
// settings: a request in encoding 1 gets 1, but a request in encoding 3 gets 0.
quint16 SimDeviceCore::replyEncodingFor(quint16 requestType, quint16 requestEncoding) const
{
    QMutexLocker lock(&m_mutex);
    const int chosen = m_replyEncodingByType.value(requestType, m_replyEncoding);
    if (chosen >= 0)
        return quint16(chosen);
    // Mirroring: a request in an encoding the device does not know gets a plain reply.
    return requestEncoding <= 1 ? requestEncoding : 0;
}

void SimDeviceCore::setReplyFields(quint16 requestType, const QJsonObject &fields)
{
    QMutexLocker lock(&m_mutex);
    m_replyFields.insert(requestType, fields);
}

// The reply is taken by value and returned merged. Configured keys overwrite the same keys and
// leave the others alone: default {"state":"IDLE","x":1} with fields {"state":"BUSY"} gives
// {"state":"BUSY","x":1}. A type with no fields returns the reply unchanged.
QJsonObject SimDeviceCore::withReplyFields(quint16 requestType, QJsonObject reply) const
{
    QMutexLocker lock(&m_mutex);
    const QJsonObject fields = m_replyFields.value(requestType);
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        reply.insert(it.key(), it.value());
    return reply;
}

void SimDeviceCore::queueResponse(quint16 requestType, const SimScriptedResponse &response)
{
    QMutexLocker lock(&m_mutex);
    // operator[] creates an empty queue for an unseen type. Once a type holds kMaxQueuedResponses
    // entries, further responses are dropped without notice.
    QQueue<SimScriptedResponse> &queue = m_scripted[requestType];
    if (queue.size() < kMaxQueuedResponses)
        queue.enqueue(response);
}

// Responses come out first in, first out per type, and each one answers exactly one request.
bool SimDeviceCore::takeScriptedResponse(quint16 requestType, SimScriptedResponse *out)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_scripted.find(requestType);
    if (it == m_scripted.end() || it->isEmpty())
        return false;
    *out = it->dequeue();
    return true;
}

void SimDeviceCore::addFault(const SimFaultRule &rule)
{
    QMutexLocker lock(&m_mutex);
    m_faults.append(rule);
}

void SimDeviceCore::clearFaults()
{
    QMutexLocker lock(&m_mutex);
    m_faults.clear();
}

// Rules are checked in the order they were added, and the first rule matching this type or any
// type decides alone. While it still has skips, it uses one and the request gets no fault, even if
// a later rule would match. Example: times 2, skip 1 gives no fault on the 1st request, faults on
// the 2nd and 3rd, then removal. The copy in *out is taken before times is decremented.
bool SimDeviceCore::takeFault(quint16 requestType, SimFaultRule *out)
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_faults.size(); ++i) {
        SimFaultRule &rule = m_faults[i];
        if (rule.requestType != simtype::kAnyType && rule.requestType != requestType)
            continue;
        if (rule.skip > 0) {
            --rule.skip;
            return false;
        }
        *out = rule;
        if (rule.times > 0 && --rule.times == 0)
            m_faults.remove(i);
        return true;
    }
    return false;
}

void SimDeviceCore::setNoiseBytes(const QByteArray &noise)
{
    QMutexLocker lock(&m_mutex);
    m_noise = noise;
}

QByteArray SimDeviceCore::noiseBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_noise;
}

void SimDeviceCore::setScanScript(const SimScanScript &script)
{
    // Documents already made are forgotten through the documents' own locking, before m_mutex is
    // taken.
    m_documents.forget();
    QMutexLocker lock(&m_mutex);
    m_scan.setScript(script);
}

SimScanStatus SimDeviceCore::scanStatus() const
{
    QMutexLocker lock(&m_mutex);
    return m_scan.status();
}

void SimDeviceCore::setPrintSteps(const QVector<SimTaskStep> &steps)
{
    QMutexLocker lock(&m_mutex);
    m_printSteps = steps;
}

QString SimDeviceCore::startPrintTask()
{
    QMutexLocker lock(&m_mutex);
    // A new task id replaces the previous one ("print-1", then "print-2"), so queries for older
    // ids fail from now on; the step cursor restarts at the first step.
    m_printTaskId = QStringLiteral("print-%1").arg(++m_printTasks);
    m_printCursor = 0;
    return m_printTaskId;
}

bool SimDeviceCore::nextPrintStep(const QString &taskId, SimTaskStep *step)
{
    QMutexLocker lock(&m_mutex);
    // Before any print task exists the id is empty, so every query fails.
    if (m_printTaskId.isEmpty() || taskId != m_printTaskId)
        return false;
    // An empty step list answers FINISHED on every query.
    if (m_printSteps.isEmpty()) {
        *step = SimTaskStep::of(QStringLiteral("FINISHED"));
        return true;
    }
    *step = m_printSteps.at(qMin(m_printCursor, m_printSteps.size() - 1));
    if (m_printCursor < m_printSteps.size() - 1)
        ++m_printCursor;
    return true;
}

QString SimDeviceCore::startCopyTask()
{
    QMutexLocker lock(&m_mutex);
    // Copy tasks are only numbered; nothing about them is tracked afterwards.
    return QStringLiteral("copy-%1").arg(++m_copyTasks);
}

void SimDeviceCore::setIdleTimeoutMs(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_idleTimeoutMs = ms;
}

int SimDeviceCore::idleTimeoutMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_idleTimeoutMs;
}

} // namespace kivsim
