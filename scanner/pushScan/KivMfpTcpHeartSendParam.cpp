/*
 * Converts the heartbeat body between JSON text and its three string members, reading through
 * kivJsonComn and writing through KivJsonWriter under the same key names.
 */
#include "KivMfpTcpHeartSendParam.h"

#include "kivJsonComn.h"
#include "kivjsonwriter.h"

namespace {
const char *const kDeviceName = "DeviceName";
const char *const kMac = "Mac";
const char *const kPushFilePort = "PushFilePort";
} // namespace

KivMfpTcpHeartSendParam::KivMfpTcpHeartSendParam(const QString &json)
{
    rapidjson::Document doc;
    const QByteArray utf8 = json.toUtf8();
    doc.Parse(utf8.constData(), utf8.size());
    // On a parse error every member stays empty; a missing key or non-string value also gives an
    // empty string.
    if (doc.HasParseError())
        return;
    DeviceName = kivJsonComn::GetStringValue(doc, QString::fromLatin1(kDeviceName), QString());
    Mac = kivJsonComn::GetStringValue(doc, QString::fromLatin1(kMac), QString());
    PushFilePort = kivJsonComn::GetStringValue(doc, QString::fromLatin1(kPushFilePort), QString());
}

QString KivMfpTcpHeartSendParam::ToJson() const
{
    KivJsonWriter w;
    w.Text(kDeviceName, DeviceName);
    w.Text(kMac, Mac);
    w.Text(kPushFilePort, PushFilePort);
    return w.Finish();
}
