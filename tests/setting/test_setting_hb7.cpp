// Device classification and the Hb7-family choices: init by connection kind,
// the paper-size kind, the forced record corrections and the 600 dpi rules.
#include "settingFixture.h"
#include "settingTestAccess.h"

#include "common/wekcommon.h"
#include "protocol/appconfig.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// Names a device on the hb7 list, which holds three models separated by %, and gives only the
// three-entry old size list; callers pass HB7W or HB7R to reach the other list members.
PanelSetup hb7Device(const char *name = "Quelmar.HB7A")
{
    PanelSetup s;
    s.deviceName = QString::fromLatin1(name);
    s.deviceInfo = QStringLiteral("net;%1;127.0.0.1").arg(s.deviceName);
    s.hb7 = QStringLiteral("Quelmar.HB7A%Quelmar.HB7W%Quelmar.HB7R%");
    s.sizesOld = QStringLiteral("auto%a4%b5");
    return s;
}
} // namespace

using SettingInit = PanelTest;

// One panel is re-initialised for every row; init's second argument is a semicolon-separated
// kind;name;address text.
TEST_F(SettingInit, ConnectionKindUsbIdAndPushBox)
{
    ASSERT_TRUE(makePanel());
    // linuxUsbScan turns 1a2b&3c4d into VID_1a2b&PID_3c4d keeping the case, a missing or empty
    // third field gives no id, scan-winUsb takes the vid_1a2b&pid_3c4d part out of the device
    // path, and an empty text gives the not-device-connect kind; only the net kind enables push
    // scanning.
    const struct
    {
        const char *info;
        const char *kind;
        const char *usbId;
        bool push;
    } cases[] = {
        {"net;Quelmar.M1;127.0.0.1", "net", "", true},
        {"linuxUsbScan;Quelmar.M1;1a2b&3c4d", "linuxUsbScan", "VID_1a2b&PID_3c4d", false},
        {"linuxUsbScan;Quelmar.M1;", "linuxUsbScan", "", false},
        {"linuxUsbScan;Quelmar.M1", "linuxUsbScan", "", false},
        {"scan-winUsb;Quelmar.M1;\\\\?\\usb#vid_1a2b&pid_3c4d#5&1", "scan-winUsb", "vid_1a2b&pid_3c4d", false},
        {"", "not-device-connect", "", false},
    };
    auto *push = panel->findChild<QCheckBox *>(QStringLiteral("chPushScan"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.info);
        EXPECT_TRUE(panel->init(QString(), QString::fromLatin1(c.info)));
        EXPECT_EQ(settingTestAccess::connectType(*panel), QString::fromLatin1(c.kind));
        EXPECT_EQ(settingTestAccess::usbId(*panel), QString::fromLatin1(c.usbId));
        EXPECT_EQ(push->isEnabled(), c.push);
        // None of these rows makes the panel an Hb7-family device.
        EXPECT_FALSE(panel->getIsHB7());
    }
    // The output folder of the first init stays for the preview.
    EXPECT_EQ(settingTestAccess::outPath(*panel), dir.path());
}

TEST_F(SettingInit, PageCapacityTipForPnAndPxModels)
{
    // The names pn3 and PX7 show the page-capacity tip unless showAllDevices is set; other names
    // leave the label empty.
    const struct
    {
        const char *name;
        bool showAll;
        bool tip;
    } cases[] = {{"Quelmar.pn3", false, true}, {"Quelmar.PX7", false, true}, {"Quelmar.PX7", true, false},
                 {"Quelmar.M1", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PanelSetup setup;
        setup.deviceName = QString::fromLatin1(c.name);
        setup.showAllDevices = c.showAll;
        ASSERT_TRUE(makePanel(setup));
        const QString text = panel->findChild<QLabel *>(QStringLiteral("labelShowText"))->text();
        EXPECT_EQ(text, c.tip ? settingTestAccess::texts(*panel).strPageTip : QString());
    }
}

TEST_F(SettingInit, Hb7ThenGeneralDeviceRestoresTheGeneralChoices)
{
    // An Hb7-family device narrows exposure to text and hides the password field.
    ASSERT_TRUE(makePanel(hb7Device()));
    EXPECT_TRUE(panel->getIsHB7());
    EXPECT_EQ(comboItems("comExposureMode"), QStringList{QStringLiteral("text")});
    EXPECT_TRUE(panel->findChild<QLineEdit *>(QStringLiteral("lePassWord"))->isHidden());

    PanelSetup general;
    // publish pushes the default setup into the shared settings, so the same panel can be
    // re-initialised as a general device without a new makePanel.
    publish(general);
    EXPECT_TRUE(panel->init(QString(), general.deviceInfo));
    EXPECT_FALSE(panel->getIsHB7());
    // Re-init rebuilds the combos: monochrome, every exposure mode, the password field and the
    // platen option come back, and photo, which the Hb7 list lacked, is recorded again.
    EXPECT_EQ(comboItems("comColorMode"), (QStringList{"auto", "fullcolor", "grayscale", "monochrome"}));
    EXPECT_EQ(comboItems("comExposureMode"),
              (QStringList{"text", "text print photo", "print photo", "text photo", "photo"}));
    EXPECT_FALSE(panel->findChild<QLineEdit *>(QStringLiteral("lePassWord"))->isHidden());
    EXPECT_TRUE(combo("comPlatenScan")->isEnabled());
    ASSERT_TRUE(choose("comExposureMode", QStringLiteral("photo")));
    EXPECT_EQ(scanRecord.ExposureMode, QStringLiteral("photo"));
}

using SettingPaperKind = PanelTest;

TEST_F(SettingPaperKind, KindFromTheModelAndUsbLists)
{
    ASSERT_TRUE(makePanel());
    // M and U are one-entry model and USB lists; the USB entry is upper-case.
    const QString M = QStringLiteral("Quelmar.K1%");
    const QString U = QStringLiteral("VID_1A2B&PID_3C4D%");
    enum Flag { Off, On, Unchanged };
    // news alone gives 1, adding duplex gives 2, adding base too gives 4, and news, duplex and
    // manual give 21 and turn the manual-duplex flag on; without news, without a device name or
    // without a USB id the result is -1.
    const struct
    {
        const char *info;
        const char *name;
        QString news, duplex, base, manual; // model lists, or USB lists for a USB device
        int kind;
        Flag flag;
    } cases[] = {
        {"net;Quelmar.K1;127.0.0.1", "Quelmar.K1", M, "", "", "", 1, Off},
        {"net;Quelmar.K1;127.0.0.1", "Quelmar.K1", M, M, "", "", 2, Off},
        {"net;Quelmar.K1;127.0.0.1", "Quelmar.K1", M, M, M, "", 4, Off},
        {"net;Quelmar.K1;127.0.0.1", "Quelmar.K1", "", M, M, "", -1, Off},
        {"net;Quelmar.K1;127.0.0.1", "Quelmar.K1", M, M, "", M, 21, On},
        {"net;Quelmar.K1;127.0.0.1", "Quelmar.K1", "", "", "", "", -1, Off},
        {"net;Quelmar.K1;127.0.0.1", "", M, M, M, M, -1, Unchanged},
        // USB ids are upper-cased and found as text in the list.
        {"linuxUsbScan;Quelmar.K1;1a2b&3c4d", "Quelmar.K1", U, "", "", "", 1, Off},
        {"linuxUsbScan;Quelmar.K1;1a2b&3c4d", "Quelmar.K1", "VID_1a2b&PID_3c4d%", "", "", "", -1, Off},
        {"linuxUsbScan;Quelmar.K1;1A2B&3C4D", "Quelmar.K1", "VID_1A2B&PID_3C4DE%", U, "", "", 2, Off},
        {"linuxUsbScan;Quelmar.K1;1a2b&3c4d", "Quelmar.K1", U, "", "", U, 21, On},
        {"linuxUsbScan;Quelmar.K1;", "Quelmar.K1", U, U, U, U, -1, Unchanged},
    };
    // In the USB rows a lower-case list entry misses the upper-cased id, while the entry ending in
    // 3C4DE matches because the id only has to appear as text inside it.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.info) + " kind " + std::to_string(c.kind));
        wekCommon::setDeviceName(QString::fromLatin1(c.name));
        const bool usb = QString::fromLatin1(c.info).startsWith(QLatin1String("linuxUsbScan"));
        // Only the list family of this connection kind is filled and the other emptied, so a hit
        // can come only from the family the kind selects.
        wekCommon::setOriSizeDevicesNew(usb ? QString() : c.news);
        wekCommon::setOriSizeDevicesNewDuplex(usb ? QString() : c.duplex);
        wekCommon::setOriSizeDevicesNewBase(usb ? QString() : c.base);
        wekCommon::setManualScanNet(usb ? QString() : c.manual);
        wekCommon::setOriSizeUsbsNew(usb ? c.news : QString());
        wekCommon::setOriSizeUsbsNewDuplex(usb ? c.duplex : QString());
        wekCommon::setOriSizeUsbsNewBase(usb ? c.base : QString());
        wekCommon::setManualScanUsb(usb ? c.manual : QString());
        panel->init(QString(), QString::fromLatin1(c.info));
        // The flag is forced on after init, so an Off result below can only come from the lookup
        // done by sizeKind on the next line, and Unchanged rows show that lookup leaving it alone.
        wekCommon::setIsManualScanDouble(true);
        EXPECT_EQ(settingTestAccess::sizeKind(*panel), c.kind);
        if (c.flag != Unchanged)
            EXPECT_EQ(wekCommon::getIsManualScanDouble(), c.flag == On);
        else
            EXPECT_TRUE(wekCommon::getIsManualScanDouble());
    }
}

// lq4 lists multi-scan models by name and r7700UsbMulti lists USB ids, so after a USB init with a
// listed id an unlisted name still counts as multi-scan.
TEST_F(SettingPaperKind, MultiScanAndWzModeTests)
{
    PanelSetup setup;
    setup.lq4 = QStringLiteral("Quelmar.L4%");
    setup.r7700UsbMulti = QStringLiteral("VID_1A2B&PID_7701%");
    setup.wz = QStringLiteral("Quelmar.WZ1%");
    ASSERT_TRUE(makePanel(setup));
    EXPECT_TRUE(settingTestAccess::multiScan(*panel, QStringLiteral("Quelmar.L4")));
    EXPECT_FALSE(settingTestAccess::multiScan(*panel, QStringLiteral("Quelmar.M1")));
    panel->init(QString(), QStringLiteral("linuxUsbScan;Quelmar.M1;1a2b&7701"));
    EXPECT_TRUE(settingTestAccess::multiScan(*panel, QStringLiteral("Quelmar.M1")));

    // WZ mode scanning follows either the scan mode type or the device name being on the wz list.
    EXPECT_FALSE(settingTestAccess::wzModeScan(*panel));
    wekCommon::setScanModeType(QStringLiteral("WZ1"));
    EXPECT_TRUE(settingTestAccess::wzModeScan(*panel));
    wekCommon::setScanModeType(QString());
    wekCommon::setDeviceName(QStringLiteral("Quelmar.WZ1"));
    EXPECT_TRUE(settingTestAccess::wzModeScan(*panel));

    // set1200Dpi stores its switch as Dpi1200=yes in the Show group of the config file, read back
    // here through a separate AppConfig.
    settingTestAccess::set1200Dpi(*panel, true);
    AppConfig config(cfgPath());
    config.iniConfInit(true, false);
    config.beginGroup(QStringLiteral("Show"));
    EXPECT_EQ(config.ReadConfig(QStringLiteral("Dpi1200"), QString()), QStringLiteral("yes"));
    config.endGroup();
}

using SettingHb7 = PanelTest;

TEST_F(SettingHb7, UnsupportedRecordValuesAreReplacedEverywhere)
{
    // Every recorded value here lies outside what this Hb7-family device offers.
    PanelSetup setup = hb7Device();
    setup.scanSettings = QStringLiteral("[kivScanSet]\nColorMode=monochrome\nOriginalSource=feeder\n"
                                        "DuplexMode=duplex\nResolution=400\nExposureMode=photo\n"
                                        "SpecialMode=blank_page_skip\nOriginalSize=letter\n");
    ASSERT_TRUE(makePanel(setup));
    const struct
    {
        const char *key;
        // A pointer to member lets one loop check the same field in both records; the display
        // values are the localized texts, compared as UTF-8.
        QString KivScannerParam::*field;
        const char *word;
        const char *display;
    } forced[] = {
        {"ColorMode", &KivScannerParam::ColorMode, "auto", "自动"},
        {"OriginalSource", &KivScannerParam::OriginalSource, "auto", "自动"},
        {"DuplexMode", &KivScannerParam::DuplexMode, "simplex", "单面"},
        {"ExposureMode", &KivScannerParam::ExposureMode, "text", "文本"},
        {"SpecialMode", &KivScannerParam::SpecialMode, "none", "无"},
        {"OriginalSize", &KivScannerParam::OriginalSize, "auto", "自动"},
    };
    // Each replacement must reach the scan record, the display record and the settings file.
    for (const auto &f : forced) {
        SCOPED_TRACE(f.key);
        EXPECT_EQ(scanRecord.*f.field, QString::fromLatin1(f.word));
        EXPECT_EQ(displayRecord.*f.field, QString::fromUtf8(f.display));
        EXPECT_EQ(fileValue(QString::fromLatin1(f.key)), QString::fromLatin1(f.word));
    }
    // 400 is not offered, so the resolution falls to 300 in all three places.
    EXPECT_EQ(scanRecord.Resolution, 300);
    EXPECT_EQ(displayRecord.Resolution, 300);
    EXPECT_EQ(fileValue(QStringLiteral("Resolution")), QStringLiteral("300"));
    // The combos offer only the Hb7 values: no monochrome, no feeder without the lq4 list, simplex
    // only, 300 and 600, the old sizes, and tiff shown as tif.
    EXPECT_EQ(comboItems("comColorMode"), (QStringList{"auto", "fullcolor", "grayscale"}));
    EXPECT_EQ(comboItems("comOriginalSource"), (QStringList{"auto", "platen"}));
    EXPECT_EQ(comboItems("comDuplexMode"), QStringList{QStringLiteral("simplex")});
    EXPECT_EQ(comboItems("comResolution"), (QStringList{"300", "600"}));
    EXPECT_EQ(comboItems("comOriginalSize"), (QStringList{"auto", "a4", "b5"}));
    EXPECT_EQ(comboItems("comFileFormat"), (QStringList{"pdf", "jpeg", "tif"}));
    EXPECT_TRUE(combo("comPlatenScan")->isEnabled());
    // These replacements are silent.
    EXPECT_TRUE(errors.isEmpty());
}

// A value is kept only when offered exactly: no part of a longer list text
// and no resolution the switch leaves out.
TEST_F(SettingHb7, OnlyOfferedValuesAreKept)
{
    // Row one: 200 is not offered and a is only part of auto. Row two: 1200 without the switch
    // falls to 300. Row three: 1200 stays with the switch, but Platen differs in case and becomes
    // auto. Row four: an empty source becomes auto.
    const struct
    {
        const char *settings;
        bool dpi1200;
        int resolution;
        const char *source;
    } cases[] = {
        {"Resolution=200\nOriginalSource=a", false, 300, "auto"},
        {"Resolution=1200\nOriginalSource=platen", false, 300, "platen"},
        {"Resolution=1200\nOriginalSource=Platen", true, 1200, "auto"},
        {"Resolution=600\nOriginalSource=", false, 600, "auto"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.settings);
        PanelSetup setup = hb7Device();
        setup.dpi1200 = c.dpi1200;
        // Each row becomes a one-group settings text ending in a newline.
        setup.scanSettings = QStringLiteral("[kivScanSet]\n") + QString::fromLatin1(c.settings) + QLatin1Char('\n');
        ASSERT_TRUE(makePanel(setup));
        EXPECT_EQ(scanRecord.Resolution, c.resolution);
        // The combo shows the same resolution the record holds.
        EXPECT_EQ(combo("comResolution")->currentText(), QString::number(c.resolution));
        EXPECT_EQ(scanRecord.OriginalSource, QString::fromLatin1(c.source));
    }
}

TEST_F(SettingHb7, R7700ModelsScanPdfOrJpeg)
{
    // HB7R is on both the hb7 and r7700 lists.
    PanelSetup setup = hb7Device("Quelmar.HB7R");
    setup.r7700 = QStringLiteral("Quelmar.HB7R%");
    setup.scanSettings = QStringLiteral("[kivScanSet]\nFileFormat=tiff\n");
    ASSERT_TRUE(makePanel(setup));
    // The formats shrink to pdf and jpeg, so the recorded tiff becomes pdf in the record and the
    // file, and the platen option is disabled.
    EXPECT_EQ(comboItems("comFileFormat"), (QStringList{"pdf", "jpeg"}));
    EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("pdf"));
    EXPECT_EQ(fileValue(QStringLiteral("FileFormat")), QStringLiteral("pdf"));
    EXPECT_FALSE(combo("comPlatenScan")->isEnabled());

    // The other kind keeps TIFF, shown as "tif".
    setup = hb7Device();
    setup.scanSettings = QStringLiteral("[kivScanSet]\nFileFormat=tiff\n");
    ASSERT_TRUE(makePanel(setup));
    // The record keeps tiff while the combo item reads tif.
    EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("tiff"));
    EXPECT_EQ(combo("comFileFormat")->currentText(), QStringLiteral("tif"));
}

TEST_F(SettingHb7, WzMultiScanDeviceChoices)
{
    PanelSetup setup = hb7Device("Quelmar.HB7W");
    // HB7W is on the wz and lq4 lists, so it scans in WZ mode and offers the feeder.
    setup.wz = QStringLiteral("Quelmar.HB7W%");
    setup.lq4 = QStringLiteral("Quelmar.HB7W%");
    // An empty entry in the old list does not open a gap in the indices.
    setup.sizesOld = QStringLiteral("auto%a4%%b5");
    // auto is not a source this device offers, and a5 is not on the old list.
    setup.scanSettings = QStringLiteral("[kivScanSet]\nOriginalSource=auto\nOriginalSize=a5\n");
    ASSERT_TRUE(makePanel(setup));
    EXPECT_TRUE(settingTestAccess::wzMode(*panel));
    // WZ multi-scan sources are platen and feeder only, so the recorded auto becomes platen and is
    // saved.
    EXPECT_EQ(comboItems("comOriginalSource"), (QStringList{"platen", "feeder"}));
    EXPECT_EQ(scanRecord.OriginalSource, QStringLiteral("platen"));
    EXPECT_EQ(fileValue(QStringLiteral("OriginalSource")), QStringLiteral("platen"));
    EXPECT_EQ(comboItems("comFileFormat"), (QStringList{"pdf", "jpeg"}));
    // The empty old entry is skipped and the recorded a5 is appended as the fourth item.
    EXPECT_EQ(comboItems("comOriginalSize"), (QStringList{"auto", "a4", "b5", "a5"}));
    const QMap<QString, int> sizes{{"auto", 0}, {"a4", 1}, {"b5", 2}, {"a5", 3}};
    // The name-to-index map follows the combo positions with no gap, 0 to 3.
    EXPECT_EQ(settingTestAccess::sizes(*panel), sizes);
    EXPECT_EQ(scanRecord.OriginalSize, QStringLiteral("a5"));
    EXPECT_EQ(combo("comOriginalSize")->currentText(), QStringLiteral("a5"));
}

TEST_F(SettingHb7, DuplexChoicesByPaperKind)
{
    // A device on the manual list offers duplex(manual) and one on the duplex list offers duplex;
    // a recorded mode the device does not offer turns into simplex in the file.
    const struct
    {
        const char *list; // which list names the device
        const char *recorded;
        QStringList items;
        const char *kept;
    } cases[] = {
        {"manual", "duplexManual", {"simplex", "duplex(manual)"}, "duplexManual"},
        {"manual", "duplex", {"simplex", "duplex(manual)"}, "simplex"},
        {"duplex", "duplex", {"simplex", "duplex"}, "duplex"},
        {"duplex", "duplexManual", {"simplex", "duplex"}, "simplex"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.recorded);
        PanelSetup setup = hb7Device();
        // devicesNew is set too, since the kind lookup needs the news list before the duplex or
        // manual list counts.
        setup.devicesNew = QStringLiteral("Quelmar.HB7A%");
        if (qstrcmp(c.list, "manual") == 0)
            setup.devicesManual = QStringLiteral("Quelmar.HB7A%");
        else
            setup.devicesDuplex = QStringLiteral("Quelmar.HB7A%");
        setup.scanSettings = QStringLiteral("[kivScanSet]\nDuplexMode=%1\n").arg(QLatin1String(c.recorded));
        ASSERT_TRUE(makePanel(setup));
        EXPECT_EQ(comboItems("comDuplexMode"), c.items);
        EXPECT_EQ(fileValue(QStringLiteral("DuplexMode")), QString::fromLatin1(c.kept));
    }
}

TEST_F(SettingHb7, ExtendedSizesByKind)
{
    // new offers the extended list, whose trailing % adds no item, and keeps letter; base swaps in
    // the base list, which lacks letter; none keeps the old list. A size the offered list lacks
    // becomes auto.
    const struct
    {
        const char *list;
        const char *recorded;
        QStringList items;
        const char *kept;
    } cases[] = {
        {"new", "letter", {"auto", "a4", "b5", "letter", "legal"}, "letter"},
        {"base", "letter", {"auto", "a4", "b5", "folio"}, "auto"},
        {"none", "letter", {"auto", "a4", "b5"}, "auto"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        PanelSetup setup = hb7Device();
        setup.sizesNew = QStringLiteral("auto%a4%b5%letter%legal%");
        setup.sizesNewBase = QStringLiteral("auto%a4%b5%folio");
        if (qstrcmp(c.list, "none") != 0)
            setup.devicesNew = QStringLiteral("Quelmar.HB7A%");
        if (qstrcmp(c.list, "base") == 0)
            setup.devicesBase = QStringLiteral("Quelmar.HB7A%");
        setup.scanSettings = QStringLiteral("[kivScanSet]\nOriginalSize=%1\n").arg(QLatin1String(c.recorded));
        ASSERT_TRUE(makePanel(setup));
        EXPECT_EQ(comboItems("comOriginalSize"), c.items);
        EXPECT_EQ(scanRecord.OriginalSize, QString::fromLatin1(c.kept));
    }
}

// A recorded size stays exactly when the device takes it, as the size text of
// its kind lists it (entries between ";" and "%"); a size no item offers is
// then offered too, so the panel shows what the scan uses.
TEST_F(SettingHb7, RecordedSizeStaysExactlyWhenTheDeviceTakesIt)
{
    enum Kind { Wz, Plain, Extended, ShortExtended, Base };
    // Wz keeps a5_r, invoice, invoice_r, a5 and b5 but not letter, a5_, upper-case A5_R or an
    // empty text; Plain keeps b5 but not a or a5_r; Base keeps folio but not letter. Every miss
    // becomes auto.
    const struct
    {
        Kind kind;
        const char *recorded;
        const char *kept;
    } cases[] = {
        {Wz, "a5_r", "a5_r"},          {Wz, "invoice", "invoice"},   {Wz, "invoice_r", "invoice_r"},
        {Wz, "a5", "a5"},              {Wz, "b5", "b5"},             {Wz, "letter", "auto"},
        {Wz, "a5_", "auto"},           {Wz, "A5_R", "auto"},         {Wz, "", "auto"},
        {Plain, "b5", "b5"},           {Plain, "a", "auto"},         {Plain, "a5_r", "auto"},
        {Extended, "legal", "legal"},  {Extended, "lega", "auto"},   {ShortExtended, "letter", "letter"},
        {ShortExtended, "legal", "legal"}, {ShortExtended, "folio", "auto"}, {Base, "folio", "folio"},
        {Base, "letter", "auto"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.recorded);
        // Only Wz rows use the name on the wz list; the other kinds differ through the devicesNew
        // and devicesBase lists.
        PanelSetup setup = hb7Device(c.kind == Wz ? "Quelmar.HB7W" : "Quelmar.HB7A");
        setup.wz = QStringLiteral("Quelmar.HB7W%");
        // ShortExtended uses a two-entry extended list, yet its rows still keep letter and legal,
        // while folio falls to auto.
        setup.sizesNew = QString::fromLatin1(c.kind == ShortExtended ? "auto%a4" : "auto%a4%b5%letter%legal%");
        setup.sizesNewBase = QStringLiteral("auto%a4%b5%folio");
        if (c.kind == Extended || c.kind == ShortExtended || c.kind == Base)
            setup.devicesNew = QStringLiteral("Quelmar.HB7A%");
        if (c.kind == Base)
            setup.devicesBase = QStringLiteral("Quelmar.HB7A%");
        setup.scanSettings = QStringLiteral("[kivScanSet]\nOriginalSize=%1\n").arg(QLatin1String(c.recorded));
        ASSERT_TRUE(makePanel(setup));
        const QString kept = QString::fromLatin1(c.kept);
        EXPECT_EQ(scanRecord.OriginalSize, kept);
        // The display record holds the converted text of the kept size.
        EXPECT_EQ(displayRecord.OriginalSize, wekCommon::covertScanPramEnToCh(kept));
        EXPECT_EQ(fileValue(QStringLiteral("OriginalSize")), kept);
        EXPECT_EQ(combo("comOriginalSize")->currentText(), kept);
        // The index map and the combo agree, so a size appended for the record gets an index at
        // its combo position.
        EXPECT_EQ(settingTestAccess::sizes(*panel).value(kept, -1), combo("comOriginalSize")->currentIndex());
    }
}

TEST_F(SettingHb7, ColourAt600DpiRules)
{
    PanelSetup setup = hb7Device();
    // A reported model type turns on the 600 dpi colour rules.
    setup.modelType = QStringLiteral("HB7A");
    setup.scanSettings = QStringLiteral("[kivScanSet]\nResolution=600\nColorMode=fullcolor\nFileFormat=pdf\n");
    ASSERT_TRUE(makePanel(setup));
    // At 600 dpi, tif with full colour is not kept: the colour becomes grayscale and is saved.
    ASSERT_TRUE(choose("comFileFormat", QStringLiteral("tif")));
    EXPECT_EQ(scanRecord.ColorMode, QStringLiteral("grayscale"));
    EXPECT_EQ(fileValue(QStringLiteral("ColorMode")), QStringLiteral("grayscale"));

    // Colour back with TIFF recorded: JPEG instead.
    ASSERT_TRUE(choose("comColorMode", QStringLiteral("fullcolor")));
    EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("jpeg"));

    // At 300 dpi nothing changes; 600 with TIFF recorded turns to JPEG.
    ASSERT_TRUE(choose("comResolution", QStringLiteral("300")));
    ASSERT_TRUE(choose("comFileFormat", QStringLiteral("tif")));
    // At 300 dpi, tif and full colour stay together.
    EXPECT_EQ(scanRecord.ColorMode, QStringLiteral("fullcolor"));
    ASSERT_TRUE(choose("comResolution", QStringLiteral("600")));
    EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("jpeg"));

    // Before the device reported its model type nothing is corrected.
    setup.modelType.clear();
    ASSERT_TRUE(makePanel(setup));
    ASSERT_TRUE(choose("comFileFormat", QStringLiteral("tif")));
    EXPECT_EQ(scanRecord.ColorMode, QStringLiteral("fullcolor"));
    // No error is reported either.
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SettingHb7, WzModeScansColour600FromThePlaten)
{
    PanelSetup setup = hb7Device("Quelmar.HB7W");
    // A WZ multi-scan device with its model type reported, so the 600 dpi rules apply.
    setup.modelType = QStringLiteral("HB7W");
    setup.wz = QStringLiteral("Quelmar.HB7W%");
    setup.lq4 = QStringLiteral("Quelmar.HB7W%");
    setup.scanSettings = QStringLiteral("[kivScanSet]\nResolution=600\nColorMode=grayscale\nFileFormat=jpeg\n"
                                        "OriginalSource=feeder\n");
    ASSERT_TRUE(makePanel(setup));
    ASSERT_EQ(scanRecord.OriginalSource, QStringLiteral("feeder"));
    // Choosing pdf in grayscale does not move the source.
    ASSERT_TRUE(choose("comFileFormat", QStringLiteral("pdf")));
    EXPECT_EQ(scanRecord.OriginalSource, QStringLiteral("feeder"));
    // Full colour at 600 dpi in WZ mode takes the platen, so the feeder is replaced and saved.
    ASSERT_TRUE(choose("comColorMode", QStringLiteral("fullcolor")));
    EXPECT_EQ(scanRecord.OriginalSource, QStringLiteral("platen"));
    EXPECT_EQ(fileValue(QStringLiteral("OriginalSource")), QStringLiteral("platen"));

    // Back to the feeder: the resolution drops to 300.
    ASSERT_TRUE(choose("comOriginalSource", QStringLiteral("feeder")));
    // The feeder choice is kept and 600 dpi is given up instead, in both the record and the file.
    EXPECT_EQ(scanRecord.Resolution, 300);
    EXPECT_EQ(fileValue(QStringLiteral("Resolution")), QStringLiteral("300"));
    EXPECT_EQ(scanRecord.OriginalSource, QStringLiteral("feeder"));
}
