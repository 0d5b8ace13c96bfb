/*
 * Routes a decoded request to its answer function by type and returns the frames the builder
 * collected, in the reply encoding the core picks from the request type and the request's own
 * encoding.
 */
#include "simhandlers.h"

#include "simdevicecore.h"
#include "simresponsebuilder.h"
#include "simscript.h"

namespace kivsim {
namespace simhandlers {

namespace {

struct Route
{
    quint16 type;
    Handler handler;
};

// Searched in order; several copy types share copyTask, and a type with no row gets unsupported.
const Route kRoutes[] = {
    {simtype::kGetConfig, getConfig},
    {simtype::kGetState, getState},
    {simtype::kCopyStart, copyStart},
    {simtype::kCopyEnd, copyTask},
    {simtype::kCopyContinue, copyTask},
    {simtype::kCopyCancel, copyTask},
    {simtype::kPrintStart, printStart},
    {simtype::kPrintQuery, printQuery},
    {simtype::kScanStart, scanStart},
    {simtype::kScanQuery, scanQuery},
    {simtype::kScanEnd, scanEnd},
    {simtype::kScanContinue, scanContinue},
    {simtype::kScanCancel, scanCancel},
    {simtype::kGetFile, getFile},
};

Handler handlerFor(quint16 type)
{
    for (const Route &r : kRoutes)
        if (r.type == type)
            return r.handler;
    return unsupported;
}

} // namespace

SimResponse respond(const SimRequest &request, SimDeviceCore &core)
{
    SimResponseBuilder builder(core.replyEncodingFor(request.type(), request.frame.encoding));
    handlerFor(request.type())(request, core, builder);
    return builder.take();
}

SimResponse scripted(const SimRequest &request, SimDeviceCore &core, const SimScriptedResponse &script)
{
    SimResponseBuilder builder(core.replyEncodingFor(request.type(), request.frame.encoding));
    for (const SimReplyFrame &f : script.frames)
        builder.addFrame(f.wireType ? f.wireType : request.replyType(), f.json, f.file, f.encoding, f.rawFile);
    builder.setCloseAfter(script.closeAfter);
    return builder.take();
}

} // namespace simhandlers
} // namespace kivsim
