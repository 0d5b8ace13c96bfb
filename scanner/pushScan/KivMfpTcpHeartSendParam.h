#ifndef KIVMFPTCPHEARTSENDPARAM_H
#define KIVMFPTCPHEARTSENDPARAM_H

#include <QString>

// Body of the heartbeat report: who this PC is and where it takes pushed
// files. Every value travels as a JSON string, the port included.
class KivMfpTcpHeartSendParam
{
public:
    // Reads the three members from JSON text; a text that does not parse
    // leaves them all empty.
    explicit KivMfpTcpHeartSendParam(const QString &json);

    // {"DeviceName":"...","Mac":"...","PushFilePort":"..."}, without whitespace.
    QString ToJson() const;

    QString DeviceName;   // this PC's host name, not the device's
    QString Mac;          // this PC's hardware address
    QString PushFilePort; // the push-scan listen port as decimal text
};

#endif // KIVMFPTCPHEARTSENDPARAM_H
