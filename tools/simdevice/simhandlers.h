#ifndef KIVSIM_SIMHANDLERS_H
#define KIVSIM_SIMHANDLERS_H

#include "simoutput.h"
#include "simreceivedframe.h"

#include <QJsonObject>

namespace kivsim {

class SimDeviceCore;
class SimResponseBuilder;
struct SimScriptedResponse;

struct SimRequest
{
    SimReceivedFrame frame;
    QJsonObject body;

    quint16 type() const { return frame.type; }
    quint16 replyType() const { return quint16(frame.type | 0x8000); }
    QString text(const char *key) const { return body.value(QLatin1String(key)).toString(); }
};

// The device's own answers, one function per request type. A later device
// feature (heartbeat, push scan) adds its functions and a row in the table.
namespace simhandlers {

using Handler = void (*)(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);

// Looks the type up in the table and builds the answer in the reply encoding.
SimResponse respond(const SimRequest &request, SimDeviceCore &core);
// A scripted answer in place of the device's own.
SimResponse scripted(const SimRequest &request, SimDeviceCore &core, const SimScriptedResponse &script);

// simhandlers_session.cpp
void getConfig(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);
void getState(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);
void printStart(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);
void printQuery(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);
void copyStart(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);
void copyTask(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);
void unsupported(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);

// simhandlers_scan.cpp
void scanStart(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);
void scanQuery(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);
void scanEnd(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);
void scanContinue(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);
void scanCancel(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);

// simhandlers_getfile.cpp
void getFile(const SimRequest &, SimDeviceCore &, SimResponseBuilder &);

} // namespace simhandlers
} // namespace kivsim

#endif
