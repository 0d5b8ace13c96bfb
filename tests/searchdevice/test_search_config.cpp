// The start-up configuration load: search settings, product entries, the
// family, paper-size and file-format lists, and what a refused load keeps.
#include "searchDeviceTestAccess.h"
#include "searchTestSupport.h"

#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using A = searchDeviceTestAccess;

// The groups every successful load in this file needs: a non-empty QueryRequest, a
// QueryReponsePre, a Vid and at least one product in Pids. The keys ending in "Old" must not be
// read as QueryRequest or Vid. Pids entries are "pid&model" joined by '%'. The empty entry in
// "0c3d&M1%%0e4f&PX-9%" is expected to be skipped, which gives the pids "0c3d%0e4f%" and two
// models.
const QByteArray kSearchGroups = "[BroadCast]\nQueryRequest=who%are%\nQueryReponsePre=Quelmar.M1%\n"
                                 "QueryRequestOld=never%\n"
                                 "[LinuxUsb]\nVid=1A2B\nVidOld=9999\nPids=0c3d&M1%%0e4f&PX-9%\n";

// The main file read when the copy setting is "no"; the first test expects the configured path to
// equal it after loading.
QString mainFileOf(const TestFolders &folders)
{
    return folders.app() + QStringLiteral("/kivScanConfig.ini");
}

// Splits a '%'-joined list into a set and drops the empty parts, so comparisons ignore order and
// the trailing separator; "S1%S5%" becomes {S1, S5}.
QSet<QString> partsOf(const QString &list)
{
    QSet<QString> parts;
    for (const QString &part : list.split(QLatin1Char('%'), Qt::SkipEmptyParts))
        parts.insert(part);
    return parts;
}

// State that a refused load must leave alone.
void fillSentinels(searchDevice &search)
{
    // Each of these global lists gets a marker value, so a refused load that overwrote any of them
    // before giving up is caught afterwards.
    for (auto setter : {&wekCommon::setHb7, &wekCommon::setWz, &wekCommon::setOriSizeTypeNew,
                        &wekCommon::setOriSizeDevicesNew, &wekCommon::setOriFileFormat, &wekCommon::setVids,
                        &wekCommon::setPids})
        setter(QStringLiteral("SENTINEL"));
    wekCommon::setSuportUsbs({{QStringLiteral("SENTINEL"), QStringLiteral("SENTINEL")}});
    // The accessors return assignable references, so the search object's own fields get the same
    // marker.
    A::pids(search) = QStringLiteral("SENTINEL");
    A::vids(search) = QStringLiteral("SENTINEL");
    A::usbModels(search) = {{QStringLiteral("SENTINEL"), QStringLiteral("SENTINEL")}};
}

void expectSentinels(searchDevice &search, const char *what)
{
    // Checks the same lists the fill step set; for the model map only the count of 1 is compared.
    for (auto getter : {&wekCommon::getHb7, &wekCommon::getWz, &wekCommon::getOriSizeTypeNew,
                        &wekCommon::getOriSizeDevicesNew, &wekCommon::getOriFileFormat, &wekCommon::getVids,
                        &wekCommon::getPids})
        EXPECT_EQ(getter(), QStringLiteral("SENTINEL")) << what;
    // The marker key must still map to the marker value in the supported-USB map.
    EXPECT_EQ(wekCommon::getSuportUsbs().value(QStringLiteral("SENTINEL")), QStringLiteral("SENTINEL")) << what;
    EXPECT_EQ(A::pids(search), QStringLiteral("SENTINEL")) << what;
    EXPECT_EQ(A::vids(search), QStringLiteral("SENTINEL")) << what;
    EXPECT_EQ(A::usbModels(search).size(), 1) << what;
}

} // namespace

TEST(SearchConfigLoad, SearchSettingsAndProductEntries)
{
    TestFolders folders;
    ASSERT_TRUE(folders.isValid());
    // With copies switched off the load works on the application folder directly, so no scan
    // folder is expected afterwards.
    wekCommon::setCfgUse(QStringLiteral("no"));
    // A built-in value set before the load; the file has no Hb7 group, so it is expected to come
    // back empty.
    wekCommon::setHb7(QStringLiteral("built-in%"));
    ASSERT_TRUE(writeFile(mainFileOf(folders), kSearchGroups
                                                   + "[Devices]\ndeviceType=AutoFind\n"
                                                     "[Show]\nShowAllDevice=yes\n[Wz]\na=W1%\nb=W2%\n"));
    searchDevice search;
    ASSERT_TRUE(A::load(search, folders.app()));

    // Unlike Pids, the probe split keeps the trailing empty part: "who%are%" gives "who", "are"
    // and "".
    EXPECT_EQ(A::probeTexts(search), (QStringList{"who", "are", ""}));
    EXPECT_EQ(wekCommon::getUdpSend(), QStringLiteral("who%are%"));
    // Longer key names that merely contain "QueryRequest" or "Vid" count nowhere.
    EXPECT_EQ(A::knownNames(search), QStringLiteral("Quelmar.M1%"));
    EXPECT_EQ(A::vids(search), QStringLiteral("1A2B"));
    EXPECT_EQ(A::pids(search), QStringLiteral("0c3d%0e4f%"));
    const QMap<QString, QString> models{{"0c3d", "M1"}, {"0e4f", "PX-9"}};
    EXPECT_EQ(A::usbModels(search), models);
    EXPECT_EQ(wekCommon::getSuportUsbs(), models);
    EXPECT_EQ(wekCommon::getVids(), QStringLiteral("1A2B"));
    EXPECT_EQ(wekCommon::getPids(), QStringLiteral("0c3d%0e4f%"));
    EXPECT_EQ(A::deviceType(search), QStringLiteral("AutoFind"));
    EXPECT_TRUE(wekCommon::getShowAllDevices());
    // The two keys of the Wz group are joined in file order as "W1%W2%".
    EXPECT_EQ(wekCommon::getWz(), QStringLiteral("W1%W2%"));
    // A missing group empties its list instead of keeping the built-in one.
    EXPECT_EQ(wekCommon::getHb7(), QString());
    EXPECT_EQ(wekCommon::getCfgFilePath(), mainFileOf(folders));
    // The scan settings path is taken from the same folder as the main file.
    EXPECT_EQ(wekCommon::getScanSetParFilePath(), folders.app() + QStringLiteral("/kivScanSetDefault.ini"));
    // The application folder's files are in use: no temporary copy was made.
    EXPECT_FALSE(QFileInfo::exists(folders.scan()));
}

TEST(SearchConfigLoad, RefusedLoadsKeepEveryList)
{
    // Each case lacks one required piece of the search groups; an empty text means no file is
    // written at all.
    const struct
    {
        const char *what;
        QByteArray ini; // empty: no file at all
    } cases[] = {
        {"empty QueryRequest", "[BroadCast]\nQueryRequest=\nQueryReponsePre=Quelmar%\n[LinuxUsb]\nVid=1A2B\nPids=0c3d&M1%\n"},
        {"no known names", "[BroadCast]\nQueryRequest=who%\n[LinuxUsb]\nVid=1A2B\nPids=0c3d&M1%\n"},
        {"no Vid", "[BroadCast]\nQueryRequest=who%\nQueryReponsePre=Quelmar%\n[LinuxUsb]\nPids=0c3d&M1%\n"},
        {"no product", "[BroadCast]\nQueryRequest=who%\nQueryReponsePre=Quelmar%\n[LinuxUsb]\nVid=1A2B\nPids=%%\n"},
        {"no file", ""},
    };
    for (const auto &c : cases) {
        // Each case gets its own folders, so no file from an earlier case can satisfy a later one.
        TestFolders folders;
        ASSERT_TRUE(folders.isValid());
        wekCommon::setCfgUse(QStringLiteral("no"));
        if (!c.ini.isEmpty()) {
            // Hb7 and OriSizeNew groups are appended so that a load which read them before
            // refusing would overwrite the markers.
            ASSERT_TRUE(writeFile(mainFileOf(folders), c.ini + "[Hb7]\nlist=H1%\n[OriSizeNew]\nsizeType=A4%\n"));
        }
        searchDevice search;
        fillSentinels(search);
        EXPECT_FALSE(A::load(search, folders.app())) << c.what;
        expectSentinels(search, c.what);
    }
}

TEST(SearchConfigLoad, PaperSizeAndFileFormatKeysAreRoutedByName)
{
    TestFolders folders;
    ASSERT_TRUE(folders.isValid());
    wekCommon::setCfgUse(QStringLiteral("no"));
    // Keys are routed by the parts of their names, and one key can feed several lists:
    // deviceDuplex feeds both the new and the duplex device lists. The keys "Size", "other" and
    // "FileFormat" hold X values, and every set below leaves those values out.
    ASSERT_TRUE(writeFile(mainFileOf(folders), kSearchGroups
                                                   + "[OriSizeNew]\n"
                                                     "sizeType=S1%\nsizeTypeOld=S2%\nsizeTypeNewBase=S3%\nsizeTypeDuplex=S4%\n"
                                                     "sizeDevice=S5%\n"
                                                     "deviceNew=D1%\ndeviceDuplex=D2%\ndeviceNewBase=D3%\ndeviceDuplexManual=D4%\n"
                                                     "usbTypeNew=U1%\nusbTypeDuplex=U2%\nusbTypeNewBase=U3%\nusbTypeDuplexManual=U4%\n"
                                                     "Size=X1%\nother=X2%\n"
                                                     "[OriFileFormatNew]\n"
                                                     "FileFormatPn6=F1%\nFileFormatColor=F2%\ndeviceColor=C1%\nFileFormat=X3%\n"));
    searchDevice search;
    ASSERT_TRUE(A::load(search, folders.app()));

    const struct
    {
        const char *list;
        QString (*getter)();
        QSet<QString> parts;
    } expected[] = {
        {"size types", &wekCommon::getOriSizeTypeNew, {"S1", "S5"}},
        {"old size types", &wekCommon::getOriSizeTypeOld, {"S2"}},
        {"new base size types", &wekCommon::getOriSizeTypeNewBae, {"S3"}},
        {"duplex size types", &wekCommon::getOriSizeTypeNewDuplex, {"S4"}},
        {"new devices", &wekCommon::getOriSizeDevicesNew, {"D1", "D2", "D3"}},
        {"duplex devices", &wekCommon::getOriSizeDevicesNewDuplex, {"D2"}},
        {"new base devices", &wekCommon::getOriSizeDevicesNewBase, {"D3"}},
        {"manual duplex devices", &wekCommon::getManualScanNet, {"D4"}},
        {"new usbs", &wekCommon::getOriSizeUsbsNew, {"U1", "U2", "U3"}},
        {"duplex usbs", &wekCommon::getOriSizeUsbsNewDuplex, {"U2"}},
        {"new base usbs", &wekCommon::getOriSizeUsbsNewBase, {"U3"}},
        {"manual duplex usbs", &wekCommon::getManualScanUsb, {"U4"}},
        {"file formats", &wekCommon::getOriFileFormat, {"F1"}},
        {"colour file formats", &wekCommon::getOriFileFormatColor, {"F2"}},
        {"colour devices", &wekCommon::getDeviceColorA3, {"C1"}},
    };
    // The sets must match exactly, so a stray or missing part fails; the message prints the raw
    // list text.
    for (const auto &e : expected)
        EXPECT_EQ(partsOf(e.getter()), e.parts) << e.list << ": " << e.getter().toStdString();
}
