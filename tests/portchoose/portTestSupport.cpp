/*
 * Prepares the settings the port-choice window tests run with, and records the choices the window
 * sends. PortWindowSetup writes an INI of devices and broadcast settings, points wekCommon at it,
 * and sets language, USB models and IDs, and the UDP query. It also installs a fake USB client
 * maker, which its destructor removes. The window is made afterwards with make, and devicesEntry
 * reads the INI back to see what the window saved.
 */
#include "portTestSupport.h"

#include "common/wekcommon.h"

#include <QSettings>

// The manual IP device and three listed devices use loopback addresses, and QueryRequest matches
// the UDP query set below.
const QByteArray kPortConfig = "[Devices]\n"
                               "deviceType=MANUALIP\n"
                               "manualIpDevice=\"net;XXX.BZQ-XXX.XXX;127.0.0.9\"\n"
                               "device1=M1&127.0.0.2\n"
                               "device2=M2&127.0.0.3\n"
                               "device3=M3&127.0.0.4\n"
                               "[BroadCast]\n"
                               "QueryRequest=KIVSCAN_QUERY\n"
                               "QueryReponsePre=Quelmar.M%\n";

ChoiceRecorder::ChoiceRecorder(formPortChoose &window)
{
    QObject::connect(&window, &formPortChoose::sigSendPortUiResult,
                     [this](QString useType, QString type, QString ori, QString shown) {
                         sent << QStringList{useType, type, ori, shown};
                         // Each emission appends the four strings in the order they are sent.
                         return false;
                     });
}

PortWindowSetup::PortWindowSetup(const QString &language)
{
    writeFile(cfgPath(), kPortConfig);
    wekCommon::setCfgFilePath(cfgPath());
    wekCommon::setLanguageShow(language);
    wekCommon::setSuportUsbs({{QStringLiteral("0c3d"), QStringLiteral("M7")}});
    wekCommon::setVids(QStringLiteral("1A2B"));
    wekCommon::setPids(QStringLiteral("0c3d%"));
    wekCommon::setUdpSend(QStringLiteral("KIVSCAN_QUERY"));
    usbProbe::setClientMaker(fakeUsbMaker(usb));
}

PortWindowSetup::~PortWindowSetup()
{
    // An empty maker is installed so the fake does not outlive this setup into later tests.
    usbProbe::setClientMaker({});
}

std::unique_ptr<formPortChoose> PortWindowSetup::make()
{
    return std::make_unique<formPortChoose>();
}

QString PortWindowSetup::devicesEntry(const char *key) const
{
    // The same file wekCommon was pointed at is opened, so values the window saved are seen.
    QSettings ini(cfgPath(), QSettings::IniFormat);
    return ini.value(QStringLiteral("Devices/") + QString::fromLatin1(key)).toString();
}
