// The receiver's rules on what it accepts: the peer, and the readers of the
// frame and its JSON. The file name rule is pushScanName's.
#include "pushScanRecvFile.h"

#include "kivutil.h"

#include <QHostAddress>

quint16 pushScanRecvFile::GetUint16(QByteArray &data, int index)
{
    return KivUtil::GetUint16(data, index);
}

quint32 pushScanRecvFile::GetUint32(QByteArray &data, int index)
{
    return KivUtil::GetUint32(data, index);
}

QString pushScanRecvFile::ParseJsonValue(const QString &json, const QString &path)
{
    return KivUtil::ParseJsonValue(json, path);
}

QHostAddress pushScanRecvFile::plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

bool pushScanRecvFile::isDeviceAddress(const QHostAddress &peer, const QHostAddress &device)
{
    return !device.isNull() && !peer.isNull() && plainAddress(peer) == plainAddress(device);
}
