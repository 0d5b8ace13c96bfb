/*
 * Runs USB probes through a device client that lives only for one probe. makeClient returns the
 * installed maker's client when one is set, or a wrapper around the library's KivMfpClinet. A
 * probe connects, reads the device address, builds a device-info record from it and disconnects
 * before the client is destroyed. The maker is one static object shared by every later probe.
 * findLibusbDevice probes by the vid and pid texts, and findPrinterNode tries two fixed printer
 * nodes in turn.
 */
#include "usbProbe.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "deviceInfoText.h"
#include "kivmfpclinet.h"

namespace {

// The library's client with the probe's arguments: no address, port 0, plain
// encoding, common device family.
class libraryProbeClient : public usbProbeClient
{
public:
    // Members initialise in declaration order: name, then an empty noAddress, then client. So
    // client is built from the stored name and an empty address.
    libraryProbeClient(const QString &deviceName, const QStringList &options)
        : name(deviceName), client(name, noAddress, 0, 0, 0, options)
    {
    }
    bool ConnectDevice() override { return client.ConnectDevice(); }
    QString getWinUsbHandlePath() override { return client.getWinUsbHandlePath(); }
    void Disconect() override { client.Disconect(); }

private:
    QString name;
    QString noAddress;
    KivMfpClinet client;
};

// A function-local static created on first use. It holds an empty std::function until
// setClientMaker fills it.
usbProbeClientMaker &currentMaker()
{
    static usbProbeClientMaker maker;
    return maker;
}

// With no maker set, each probe gets the library client.
std::unique_ptr<usbProbeClient> makeClient(const QString &deviceName, const QStringList &options)
{
    if (currentMaker())
        return currentMaker()(deviceName, options);
    return std::make_unique<libraryProbeClient>(deviceName, options);
}

const char *const kPrinterNodes[] = {"/dev/usb/lp0", "/dev/usb/lp1"};

} // namespace

namespace usbProbe {

void setClientMaker(usbProbeClientMaker maker)
{
    currentMaker() = std::move(maker);
}

QString findLibusbDevice(const QString &vids, const QString &pids, const QStringList &options,
                         const ownerTexts &texts)
{
    KIV_LOG_INFO("{}", texts.firstLine);
    if (vids.isEmpty() || pids.isEmpty()) {
        KIV_LOG_INFO("{}", texts.emptyLine);
        return QString();
    }
    // The device name is vids, "&", then the pid list: vids "v1" and pids "p1%p2%" give
    // "v1&p1%p2%".
    const std::unique_ptr<usbProbeClient> client = makeClient(vids + QLatin1Char('&') + pids, options);
    QString record;
    if (client->ConnectDevice()) {
        const QString address = client->getWinUsbHandlePath();
        KIV_LOG_INFO("find linux usb is {}", address);
        record = deviceInfoText::libusbRecord(address);
        KIV_LOG_INFO("find linux usb is {}", address);
    } else {
        KIV_LOG_INFO("not find linux scan usb device");
    }
    // Frees the device for the scanning client.
    client->Disconect();
    return record;
}

// Each node is disconnected before its result is checked, so an opened node is already released
// when its record is returned.
QString findPrinterNode(const QStringList &options)
{
    for (const char *node : kPrinterNodes) {
        const QString path = QString::fromLatin1(node);
        const std::unique_ptr<usbProbeClient> client = makeClient(path, options);
        const bool opened = client->ConnectDevice();
        client->Disconect();
        if (opened) {
            KIV_LOG_INFO("find linux usb is {}", path);
            return deviceInfoText::printerNodeRecord(path);
        }
        // A pointer comparison with the first entry, so this line is logged only after lp0 fails.
        if (node == kPrinterNodes[0])
            KIV_LOG_INFO("not find linux lp0 then check lp1 ");
    }
    KIV_LOG_INFO("not find linux scan usb device");
    return QString();
}

// Always a single option, taken from the store's log-path setting.
QStringList clientOptions()
{
    return {wekCommon::getLogUseSysPath() ? QStringLiteral("yes") : QStringLiteral("no")};
}

} // namespace usbProbe
