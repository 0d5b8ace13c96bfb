// wekCommon: device family decisions from model-name lists, and the
// safe-device check.
#include "wekcommon.h"

#include "kivLog.h"

#include <QStringList>

namespace {
const QString kMakerPrefix = QStringLiteral("Quelmar.");
const QString kSeriesLetters = QStringLiteral("JT");
// Model-series prefixes of the maker's product line.
const QString kSeriesPrefixes[] = {QStringLiteral("BZQ"), QStringLiteral("PXM")};

// Bare "JT" series names outside the two model series are spelt without the
// maker prefix; every other name carries it.
bool takesMakerPrefix(const QString &deviceName)
{
    const QString upper = deviceName.toUpper();
    if (!upper.contains(kSeriesLetters))
        return true;
    for (const QString &series : kSeriesPrefixes) {
        if (upper.contains(series))
            return true;
    }
    return false;
}
} // namespace

QString wekCommon::withMakerPrefix(QString deviceName, const QString &makerMark)
{
    if (deviceName.contains(makerMark) || !takesMakerPrefix(deviceName))
        return deviceName;
    return QStringLiteral("Quelmar.%1").arg(deviceName);
}

bool wekCommon::checkIsRightDevice(QString modelList, QString deviceName)
{
    KIV_LOG_INFO("input device is {}", deviceName);
    if (deviceName.isEmpty()) {
        KIV_LOG_INFO("input name empty return");
        return false;
    }
    const QString candidate = withMakerPrefix(deviceName, kMakerPrefix).toUpper();
    if (!modelList.contains(QLatin1Char('%'))) {
        KIV_LOG_INFO("deivices not have % pattern");
        return false;
    }
    const QStringList entries = modelList.split(QLatin1Char('%'), Qt::KeepEmptyParts);
    for (const QString &entry : entries) {
        if (entry.toUpper() == candidate) {
            KIV_LOG_INFO("find dst device dstDevice");
            return true;
        }
    }
    KIV_LOG_INFO("not find dst device");
    return false;
}

bool wekCommon::checkIsSafeDevice(QString deviceInfo)
{
    const QStringList fields = deviceInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (fields.size() < 3) {
        KIV_LOG_INFO("check is safe device fail");
        return false;
    }
    return DEIVEC_NAME_SAFE.contains(fields.at(1), Qt::CaseSensitive);
}
