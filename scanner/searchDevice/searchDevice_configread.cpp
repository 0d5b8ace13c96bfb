// searchDevice: the search settings and the device, paper-size and
// file-format lists of the main configuration file.
#include "searchDevice.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "deviceDiscovery.h"
#include "protocol/appconfig.h"
#include "searchSettings.h"

#include <iterator>

using searchSettings::joinedGroup;

namespace {

// The lists handed to the state store, in the order they are published.
enum listId
{
    // Each enumerator up to ManualScanUsb indexes the local lists array of readSearchSettings, and
    // kListCount, which follows the last one, sizes that array. NoList (-1) marks a size route
    // with no second list and is tested before any use, so it never becomes an index.
    FileFormat,
    FileFormatColor,
    DeviceColorA3,
    Hb7,
    Lq4MulitiScan,
    Wz,
    R7700,
    R7700Usb,
    R7700UsbMultiScan,
    SizeTypeNew,
    SizeTypeOld,
    SizeTypeNewBae,
    SizeDevicesNew,
    SizeUsbsNew,
    SizeTypeNewDuplex,
    SizeDevicesNewDuplex,
    SizeDevicesNewBase,
    SizeUsbsNewDuplex,
    SizeUsbsNewBase,
    ManualScanNet,
    ManualScanUsb,
    kListCount,
    NoList = -1,
};

// One row per list. publish hands the list's joined text to the shared wekCommon store. When
// readBack is set, the log line shows what the store returns instead of the local text.
struct publishRow
{
    listId list;
    void (*publish)(QString);
    QString (*readBack)(); // the family lists are logged as the store holds them
    const char *logText;
};

// Each listId appears exactly once here, and publishing runs in this row order. The static_assert
// below compares only the number of rows with kListCount, not which lists they name.
const publishRow kPublishRows[] = {
    {FileFormat, &wekCommon::setOriFileFormat, nullptr, "ori FileFormat is"},
    {FileFormatColor, &wekCommon::setOriFileFormatColor, nullptr, "ori FileFormat is color"},
    {DeviceColorA3, &wekCommon::setDeviceColorA3, nullptr, "color a3 devices is"},
    {Hb7, &wekCommon::setHb7, &wekCommon::getHb7, "hb7 is"},
    {Lq4MulitiScan, &wekCommon::setLq4MulitiScan, &wekCommon::getLq4MulitiScan, "Lq4MulitiScan is"},
    {Wz, &wekCommon::setWz, &wekCommon::getWz, "Wz is"},
    {R7700, &wekCommon::setR7700, &wekCommon::getR7700, "R7700 is"},
    {R7700Usb, &wekCommon::setR7700Usb, &wekCommon::getR7700Usb, "R7700Usb is"},
    {R7700UsbMultiScan, &wekCommon::setR7700UsbMultiScan, &wekCommon::getR7700UsbMultiScan, "R7700UsbMultiScan is"},
    {SizeTypeNew, &wekCommon::setOriSizeTypeNew, nullptr, "ori size new type is"},
    {SizeTypeOld, &wekCommon::setOriSizeTypeOld, nullptr, "ori size old type is"},
    {SizeTypeNewBae, &wekCommon::setOriSizeTypeNewBae, nullptr, "ori size new base type is"},
    {SizeDevicesNew, &wekCommon::setOriSizeDevicesNew, nullptr, "ori size new devices is"},
    {SizeUsbsNew, &wekCommon::setOriSizeUsbsNew, nullptr, "ori size new usbs is"},
    {SizeTypeNewDuplex, &wekCommon::setOriSizeTypeNewDuplex, nullptr, "ori size duplex type is"},
    {SizeDevicesNewDuplex, &wekCommon::setOriSizeDevicesNewDuplex, nullptr, "ori size duplex devices is"},
    {SizeDevicesNewBase, &wekCommon::setOriSizeDevicesNewBase, nullptr, "ori size new base devices is"},
    {SizeUsbsNewDuplex, &wekCommon::setOriSizeUsbsNewDuplex, nullptr, "ori size duplex usbs is"},
    {SizeUsbsNewBase, &wekCommon::setOriSizeUsbsNewBase, nullptr, "ori size new base usbs is"},
    {ManualScanNet, &wekCommon::setManualScanNet, nullptr, "manual duplex devices is"},
    {ManualScanUsb, &wekCommon::setManualScanUsb, nullptr, "manual duplex usbs is"},
};
static_assert(std::size(kPublishRows) == kListCount, "one publishing row per list");

// Groups whose every value joins one family list.
struct familyGroup
{
    const char *group;
    listId list;
};

// These six groups are the only source of their lists. Every key of the group is read, none
// skipped, and the lists are assigned before the OriSizeNew and OriFileFormatNew passes append
// anything. They are also the six rows of kPublishRows that have a readBack getter.
const familyGroup kFamilyGroups[] = {
    {kivcfg::GroupHb7, Hb7},
    {kivcfg::GroupLq4MulitiScan, Lq4MulitiScan},
    {kivcfg::GroupR7700, R7700},
    {kivcfg::GroupWz, Wz},
    {kivcfg::GroupR7700Usb, R7700Usb},
    {kivcfg::GroupR7700UsbMultiScan, R7700UsbMultiScan},
};

// Routing of the keys of group OriSizeNew: the key's kind is the first of
// "size", "device", "usb" its name contains; then the first row of that kind
// whose marker the name contains (or the kind's row without a marker)
// decides. Case-sensitive throughout.
struct sizeRoute
{
    const char *kind;
    const char *marker; // nullptr: none of the kind's markers
    // The key's value is appended to first and, unless second is NoList, also to second. A duplex
    // or new-base device key therefore also lands in the plain new-devices list.
    listId first;
    listId second;
    const char *logText; // nullptr: no log line
};

// The order decides the kind. Take key "usbdevice1": it contains no "size" but does contain
// "device", so it is routed as a device. None of the device markers matches, so it ends in
// SizeDevicesNew, not in a usb list.
const char *const kSizeKinds[] = {"size", "device", "usb"};

// Within a kind, a longer marker must come before the marker it contains, and the row without a
// marker must come last. Key "deviceDuplexManual2" also contains "deviceDuplex", but it stops at
// the ManualScanNet row and never reaches SizeDevicesNewDuplex. A key such as "sizeTypeNew"
// matches no size marker and falls to SizeTypeNew.
const sizeRoute kSizeRoutes[] = {
    {"size", "sizeTypeDuplex", SizeTypeNewDuplex, NoList, "set size type duplex scan"},
    {"size", "sizeTypeOld", SizeTypeOld, NoList, "set size type scan ori"},
    {"size", "sizeTypeNewBase", SizeTypeNewBae, NoList, "set size type scan new base"},
    {"size", nullptr, SizeTypeNew, NoList, "set size type scan"},
    {"device", "deviceDuplexManual", ManualScanNet, NoList, "find device type duplex manual scan"},
    {"device", "deviceDuplex", SizeDevicesNewDuplex, SizeDevicesNew, "find device type duplex scan"},
    {"device", "deviceNewBase", SizeDevicesNewBase, SizeDevicesNew, "find device type new"},
    {"device", nullptr, SizeDevicesNew, NoList, nullptr},
    {"usb", "usbTypeDuplexManual", ManualScanUsb, NoList, "find device type duplex manual scan"},
    {"usb", "usbTypeDuplex", SizeUsbsNewDuplex, SizeUsbsNew, "set usb type duplex scan"},
    {"usb", "usbTypeNewBase", SizeUsbsNewBase, SizeUsbsNew, "set usb type new base scan"},
    {"usb", nullptr, SizeUsbsNew, NoList, nullptr},
};

// Routing of the keys of group OriFileFormatNew: the first marker the key
// contains decides; other keys are ignored.
struct formatRoute
{
    const char *marker;
    listId list;
    const char *logText;
};

// The first marker contained in the key wins, and the match is case-sensitive. A key containing
// none of the three markers is skipped before its value is read.
const formatRoute kFormatRoutes[] = {
    {"FileFormatPn6", FileFormat, "Ori FileFormat New"},
    {"FileFormatColor", FileFormatColor, "Ori FileFormat New color"},
    {"deviceColor", DeviceColorA3, "color device"},
};

// Every kind has a row without a marker, so the inner loop always returns once a kind matches.
// nullptr comes back only when the key contains none of "size", "device" and "usb".
const sizeRoute *routeOfSizeKey(const QString &key)
{
    for (const char *kind : kSizeKinds) {
        if (!key.contains(QLatin1String(kind)))
            continue;
        for (const sizeRoute &route : kSizeRoutes) {
            if (qstrcmp(route.kind, kind) == 0 && (!route.marker || key.contains(QLatin1String(route.marker))))
                return &route;
        }
    }
    return nullptr;
}

// Returns the first row whose marker occurs anywhere in the key, or nullptr when none does.
const formatRoute *routeOfFormatKey(const QString &key)
{
    for (const formatRoute &route : kFormatRoutes) {
        if (key.contains(QLatin1String(route.marker)))
            return &route;
    }
    return nullptr;
}

// Product entries "pid&model" separated by "%": the map pid -> model and the
// product-id list with "%" after each id. An entry without "&" is a product id
// without model text; one without a product id is skipped.
void parseProductEntries(const QString &joined, QMap<QString, QString> *models, QString *pids)
{
    // Empty parts are kept, then dropped below. Example: "p1&m1%%p2" gives the entries "p1&m1",
    // "", "p2".
    const QStringList entries = joined.split(QLatin1Char('%'), Qt::KeepEmptyParts);
    for (const QString &entry : entries) {
        if (entry.isEmpty())
            continue;
        // split always yields at least one part, so at(0) exists. Any parts after the second, as
        // in "p1&m1&z", are ignored.
        const QStringList parts = entry.split(QLatin1Char('&'), Qt::KeepEmptyParts);
        const QString pid = parts.at(0);
        if (pid.isEmpty()) {
            KIV_LOG_WARN("usb product entry without product id skip {}", entry);
            continue;
        }
        // value(1) is empty when the entry has no "&". A repeated pid replaces its earlier model
        // in the map but is appended to pids again. Traced: "p1&m1%%p2" gives models {p1: m1, p2:
        // ""} and pids "p1%p2%".
        models->insert(pid, parts.value(1));
        *pids += pid + QLatin1Char('%');
    }
}

} // namespace

// Returns false at the first failure: the file cannot be opened, the probe text or known names are
// empty, or the vendor or product ids are empty. Anything already assigned or handed on before
// that point stays changed. The family and size lists, vids and pids reach the store only on the
// path that returns true.
bool searchDevice::readSearchSettings(const QString &path)
{
    AppConfig config(path);
    // Nothing has been read or changed yet when this returns false.
    if (!config.iniConfInit(true, false))
        return false;

    strQueryRequest = kivcfg::read(config, kivcfg::QueryRequest);
    // Every value of group BroadCast except those whose key name contains the QueryRequest key
    // name (a substring test), joined without separators. This is the same text
    // searchSettings::knownNames reads.
    strKnownNames = joinedGroup(config, kivcfg::GroupBroadCast, kivcfg::QueryRequest.key);
    strShowAllDevice = kivcfg::read(config, kivcfg::ShowAllDevice);
    wekCommon::setShowAllDevices(strShowAllDevice);
    strWakeUpMac = kivcfg::read(config, kivcfg::WakeUpMac);
    strWakeUpIp = kivcfg::read(config, kivcfg::WakeUpIp);
    strDeviceType = kivcfg::read(config, kivcfg::DeviceType);
    strManualIpDevice = kivcfg::read(config, kivcfg::ManualIpDevice);

    KIV_LOG_INFO("QueryRequest send is {}", strQueryRequest);
    KIV_LOG_INFO("QueryReponsePre respon is {}", strKnownNames);
    KIV_LOG_INFO("strDeviceType is {}", strDeviceType);
    // With empty parts kept, "a%b%" becomes "a", "b", "". The trailing empty text is passed on as
    // a probe text too.
    listQueryRequest = strQueryRequest.split(QLatin1Char('%'), Qt::KeepEmptyParts);
    // These three hand-overs happen before the emptiness test below. Even a false return therefore
    // leaves the store and the discovery holding the texts just read.
    wekCommon::setUdpSend(strQueryRequest);
    discovery->setProbeTexts(listQueryRequest);
    discovery->setKnownNames(strKnownNames);
    if (strQueryRequest.isEmpty() || strKnownNames.isEmpty())
        return false;

    const QString vids = kivcfg::read(config, kivcfg::Vid);
    // Every value of group LinuxUsb except those whose key contains the Vid key name.
    // parseProductEntries splits this into models and the "pid%" list.
    const QString products = joinedGroup(config, kivcfg::GroupLinuxUsb, kivcfg::Vid.key);
    KIV_LOG_INFO("Vid is {}", vids);
    KIV_LOG_INFO("Pids is {}", products);
    QMap<QString, QString> models;
    QString pids;
    parseProductEntries(products, &models, &pids);
    // pids is also empty when every product entry lacked a product id.
    if (vids.isEmpty() || pids.isEmpty()) {
        KIV_LOG_INFO("not find vid pid");
        return false;
    }
    // The members and the supported-USB map are replaced only after the id check has passed.
    strVids = vids;
    strPids = pids;
    mapSuportUsbs = models;
    wekCommon::setSuportUsbs(mapSuportUsbs);

    // One empty text per listId, filled by the three passes below and published only at the end.
    QString lists[kListCount];
    for (const familyGroup &family : kFamilyGroups)
        lists[family.list] = joinedGroup(config, family.group);

    // Each routed key's value is appended without a separator, in the order allKeys returns the
    // keys. Key "deviceDuplex1" with value "X" adds "X" to both SizeDevicesNewDuplex and
    // SizeDevicesNew.
    config.beginGroup(QString::fromLatin1(kivcfg::GroupOriSizeNew));
    for (const QString &key : config.allKeys()) {
        const sizeRoute *route = routeOfSizeKey(key);
        if (!route)
            continue;
        const QString value = config.ReadConfig(key, QString());
        // The route's log line comes before its value is appended. Rows with a null logText (the
        // two plain device and usb rows) log nothing.
        if (route->logText)
            KIV_LOG_INFO("{}", route->logText);
        lists[route->first] += value;
        if (route->second != NoList)
            lists[route->second] += value;
    }
    config.endGroup();

    KIV_LOG_INFO("get FileFormat");
    config.beginGroup(QString::fromLatin1(kivcfg::GroupOriFileFormatNew));
    for (const QString &key : config.allKeys()) {
        if (const formatRoute *route = routeOfFormatKey(key)) {
            KIV_LOG_INFO("{}", route->logText);
            lists[route->list] += config.ReadConfig(key, QString());
        }
    }
    config.endGroup();

    // Published together, only now that every check has passed.
    for (const publishRow &row : kPublishRows)
        row.publish(lists[row.list]);
    // Vids and pids are published after all the lists.
    wekCommon::setVids(strVids);
    wekCommon::setPids(strPids);
    for (const publishRow &row : kPublishRows)
        KIV_LOG_INFO("{} {}", row.logText, row.readBack ? row.readBack() : lists[row.list]);
    KIV_LOG_INFO("vids is {} pids is {}", strVids, strPids);
    return true;
}
