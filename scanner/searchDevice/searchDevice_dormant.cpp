// searchDevice: helpers that nothing calls any more, kept with their old
// behaviour.
#include "searchDevice.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"

#include <QNetworkConfigurationManager>

bool searchDevice::isPingOk(QString address)
{
    // The same ping command; the shared test also wants its "TTL".
    return wekCommon::isPingOk(address);
}

QList<QString> searchDevice::getLocalIps(QList<QString> addresses)
{
    QList<QString> broadcasts;
    for (const QString &address : addresses) {
        KIV_LOG_INFO("local ip is {}", address);
        const QString broadcast = address.left(address.lastIndexOf(QLatin1Char('.')) + 1) + QStringLiteral("255");
        KIV_LOG_INFO("need search local ip is {}", broadcast);
        broadcasts << broadcast;
    }
    return broadcasts;
}

bool searchDevice::isNetWorkOnline()
{
    // Qt 5's only "is the system online" call, deprecated without successor.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QNetworkConfigurationManager manager;
    return manager.isOnline();
    QT_WARNING_POP
}

void searchDevice::getScanDevices() {}
