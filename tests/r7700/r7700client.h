#ifndef R7700CLIENT_H
#define R7700CLIENT_H

#include "kivmfpclinet.h"
#include "r7700fakelink.h"

#include <memory>

// Reaches into the client for the R7700 tests: swaps its link for a fake and
// reads the reception state the transfers keep between calls.
class KivMfpClinetTestAccess
{
public:
    static void useLink(KivMfpClinet &c, KivMfpClientBase *link)
    {
        delete c.transport;
        c.transport = link;
        link->connected = true;
    }
    static void setSaveDir(KivMfpClinet &c, const QString &dir) { c.saveDir = dir; }
    static quint16 marker(const KivMfpClinet &c) { return c.lastEndMarkerType; }
    static void setMarker(KivMfpClinet &c, quint16 marker) { c.lastEndMarkerType = marker; }
    static QByteArray pendingBytes(const KivMfpClinet &c) { return c.pendingBytes; }
    static QString pendingJson(const KivMfpClinet &c) { return c.pendingJson; }
    static void setPendingJson(KivMfpClinet &c, const QString &json) { c.pendingJson = json; }
    static bool isMultiScan(const KivMfpClinet &c) { return c.isMultiScan; }
    static bool isLibUsb(const KivMfpClinet &c) { return c.isLibUsb; }
};

// An R7700 client (family 4 for the multi-scan variant) over a fake link of
// the given kind; the client owns the link.
struct R7700Client {
    std::unique_ptr<KivMfpClinet> client;
    FakeLink *link = nullptr;

    R7700Client(FakeLink::Kind kind, bool multiScan, const QString &saveDir)
    {
        QString usb = kind == FakeLink::Kind::LibUsb ? QStringLiteral("1234&5678") : QString();
        QString ip = QStringLiteral("127.0.0.1");
        client = std::make_unique<KivMfpClinet>(usb, ip, 16002, 0, multiScan ? 4 : 2);
        link = new FakeLink(kind);
        KivMfpClinetTestAccess::useLink(*client, link);
        KivMfpClinetTestAccess::setSaveDir(*client, saveDir);
    }
};

#endif // R7700CLIENT_H
