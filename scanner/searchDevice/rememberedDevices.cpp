#include "rememberedDevices.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/programClosing.h"
#include "common/wekcommon.h"
#include "deviceInfoText.h"
#include "ipv4Text.h"
#include "protocol/appconfig.h"


namespace {

// Sets the done flag when the check leaves, whichever way it leaves.
class doneOnExit
{
public:
    doneOnExit(std::atomic<bool> &flag, bool logFinish) : done(flag), logs(logFinish) {}
    ~doneOnExit()
    {
        done.store(true, std::memory_order_release);
        if (logs)
            KIV_LOG_INFO("checkLastDevices finish {}", true);
    }
    doneOnExit(const doneOnExit &) = delete;
    doneOnExit &operator=(const doneOnExit &) = delete;

private:
    std::atomic<bool> &done;
    bool logs;
};

} // namespace

namespace rememberedDevices {

void checkAll(const ownerProfile &owner, QVector<QString> &found, QVector<QString> *netList,
              std::atomic<bool> &done)
{
    if (owner.clearsFlagAtStart)
        done.store(false, std::memory_order_release);
    const doneOnExit setDone(done, owner.logsFinish);
    KIV_LOG_INFO("checkLastDevices");

    QStringList entries;
    {
        AppConfig config(wekCommon::getCfgFilePath());
        if (!config.iniConfInit(true, false))
            return;
        for (const kivConfigKey &key : {kivcfg::Device1, kivcfg::Device2, kivcfg::Device3})
            entries << kivcfg::read(config, key);
    }
    for (const QString &entry : qAsConst(entries)) {
        // The program ends: the waiting search takes nothing more.
        if (programClosing::underway())
            return;
        if (!entry.isEmpty())
            checkEntry(entry, found, netList);
    }
}

void checkEntry(const QString &entry, QVector<QString> &found, QVector<QString> *netList)
{
    KIV_LOG_INFO("check {}", entry);
    QString model;
    QString address;
    if (!deviceInfoText::splitRememberedEntry(entry, &model, &address))
        return;
    // An address edited into the file by hand may carry leading zeros: it is
    // compared, pinged and recorded as the decimal address it spells.
    address = ipv4Text::normalised(address);

    for (const QString &record : qAsConst(found)) {
        const QStringList fields = deviceInfoText::fields(record);
        if (fields.size() < 3) {
            KIV_LOG_INFO("device info invalid {}", record);
            continue;
        }
        if (fields.at(0).toUpper() != QLatin1String("NET")) {
            KIV_LOG_INFO("not net device skip");
            continue;
        }
        KIV_LOG_INFO("auto find name:{} ip:{} local name:{} ip:{}", deviceInfoText::secondDotField(fields.at(1)),
                     fields.at(2), model, address);
        if (fields.at(2) == address) {
            KIV_LOG_INFO("find same name and ip");
            KIV_LOG_INFO("is already find by udp bcast quit");
            return;
        }
    }

    KIV_LOG_INFO("find it then do ping test");
    // The ping refuses anything but a dotted IPv4 address, so an entry can
    // never hand the ping program an option.
    const bool answered = wekCommon::isPingOk(address);
    KIV_LOG_INFO("ip {} ping {}", address, answered);
    if (!answered)
        return;

    const QString record = deviceInfoText::rememberedRecord(model, address);
    KIV_LOG_INFO("add device {}", record);
    found.append(record);
    if (netList)
        netList->append(record);
    wekCommon::saveManualDevice(record);
}

} // namespace rememberedDevices
