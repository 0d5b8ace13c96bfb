// State store of wekCommon: start values, setter rules, copies.
#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <functional>

// Kept first: it needs a store nobody has written yet.
TEST(WekState, StartValuesBeforeAnyWrite)
{
    // These are the values of a store no test has written. Any earlier write in the same process
    // would change them.
    EXPECT_EQ(wekCommon::getUiSkinType(), 1);
    EXPECT_TRUE(wekCommon::getDeviceSleepState());
    EXPECT_TRUE(wekCommon::getDeviceInfo().isNull());
    EXPECT_FALSE(wekCommon::isNeedLogs());
    EXPECT_EQ(wekCommon::getHb7(), DEVICE_NAME_UI_SET_MODEL_HB7);
    EXPECT_EQ(wekCommon::getR7700UsbMultiScan(), DEVICE_NAME_R7700_USB_MULTI_SCAN);
}

// The setter and getter pairs let one table drive all six yes-rule switches.
struct YesSwitch
{
    const char *name;
    std::function<void(QString)> set;
    std::function<bool()> get;
};

TEST(WekState, YesRuleSwitchesOnOnlyForYesInAnyCase)
{
    const YesSwitch switches[] = {
        {"test mode", wekCommon::setDeviceTestMode, wekCommon::getDeviceIsTestMode},
        {"sleep", wekCommon::setDeviceSleepState, wekCommon::getDeviceSleepState},
        {"show all", wekCommon::setShowAllDevices, wekCommon::getShowAllDevices},
        {"dpi1200", wekCommon::setIsSuportDpi1200, wekCommon::getIsSuportDpi1200},
        {"id scan", wekCommon::setIsIDScan, wekCommon::getIsIDScan},
        {"push scan", wekCommon::setIsPushScan, wekCommon::getIsPushScan},
    };
    const struct
    {
        const char *text;
        bool on;
    } texts[] = {{"yes", true},  {"Yes", true},   {"YES", true},  {"", false},
                 {"No", false},  {" yes", false}, {"yes ", false}, {"y", false}};
    // Each text is set on the same switch in turn, so each check sees only the latest value. "yes"
    // in any case switches it on. Surrounding spaces or any other text switch it off.
    for (const YesSwitch &sw : switches) {
        for (const auto &t : texts) {
            sw.set(QString::fromLatin1(t.text));
            EXPECT_EQ(sw.get(), t.on) << sw.name << " with '" << t.text << "'";
        }
    }
}

TEST(WekState, DeviceInfoNeedsThreeFieldsAndDropsNameSuffix)
{
    const struct
    {
        const char *info;
        const char *name;
    } accepted[] = {
        {"net;Quelmar.M1.Y7;192.168.1.5", "Quelmar.M1"},
        {"net;Quelmar.M1;192.168.1.5", "Quelmar.M1"},
        {"linuxUsbScan;a.b.c.d;1a2b&0c3d", "a.b.c"},
        {"net;;192.168.1.5", ""},
    };
    // An accepted info is stored as given. The name is its second field: "Quelmar.M1.Y7" gives
    // "Quelmar.M1", "a.b.c.d" gives "a.b.c", and a two-part "Quelmar.M1" stays whole.
    for (const auto &c : accepted) {
        wekCommon::setDeviceInfo(QString::fromLatin1(c.info));
        EXPECT_EQ(wekCommon::getDeviceInfo(), QString::fromLatin1(c.info));
        EXPECT_EQ(wekCommon::getDeviceName(), QString::fromLatin1(c.name)) << c.info;
    }

    // Two fields, four fields (even with the fourth empty) and empty text are all refused. Info
    // and name keep the previous record.
    wekCommon::setDeviceInfo(QStringLiteral("net;Quelmar.M2.Z;10.0.0.2"));
    for (const char *refused : {"net;Quelmar.M9.X", "net;Quelmar.M9.X;10.0.0.9;", ""}) {
        wekCommon::setDeviceInfo(QString::fromLatin1(refused));
        EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("net;Quelmar.M2.Z;10.0.0.2")) << refused;
        EXPECT_EQ(wekCommon::getDeviceName(), QStringLiteral("Quelmar.M2"));
    }
}

TEST(WekState, LanguageFallsBackToChineseOnlyForEmptyText)
{
    // Only empty text falls back to Chinese. Other text is stored verbatim, so "English" is not
    // turned into IS_ENGLISH_SHOW.
    wekCommon::setLanguageShow(QString());
    EXPECT_EQ(wekCommon::getLanguageShow(), IS_CHINESE_SHOW);
    wekCommon::setLanguageShow(QStringLiteral("English"));
    EXPECT_EQ(wekCommon::getLanguageShow(), QStringLiteral("English"));
    EXPECT_NE(wekCommon::getLanguageShow(), IS_ENGLISH_SHOW);
}

TEST(WekState, LoggingSwitchOnlyTurnsOn)
{
    // Once on, logging stays on: the later false is ignored.
    wekCommon::setLogs(true);
    wekCommon::setLogs(false);
    EXPECT_TRUE(wekCommon::isNeedLogs());
}

TEST(WekState, ManualDevicesKeepDuplicatesAndSkipEmptyText)
{
    // Empty text is skipped, and the identical record is kept twice, giving 2.
    wekCommon::clearManualDevice();
    wekCommon::saveManualDevice(QString());
    wekCommon::saveManualDevice(QStringLiteral("net;XXX.BZQ-XXX.XXX;10.0.0.1"));
    wekCommon::saveManualDevice(QStringLiteral("net;XXX.BZQ-XXX.XXX;10.0.0.1"));
    EXPECT_EQ(wekCommon::getManualDevices().size(), 2);
    wekCommon::clearManualDevice();
    EXPECT_TRUE(wekCommon::getManualDevices().isEmpty());
}

TEST(WekState, ReplacingAFamilyListLeavesTheConstant)
{
    // setHb7 changes what getHb7 returns. The global constant keeps its value.
    const QString before = DEVICE_NAME_UI_SET_MODEL_HB7;
    wekCommon::setHb7(QStringLiteral("Quelmar.X1%"));
    EXPECT_EQ(wekCommon::getHb7(), QStringLiteral("Quelmar.X1%"));
    EXPECT_EQ(DEVICE_NAME_UI_SET_MODEL_HB7, before);
}

TEST(WekState, RandomPortStaysWithinUnprivilegedPorts)
{
    // The push-scan caller asks for 1001..99998; only real, unprivileged ports come back.
    for (int i = 0; i < 2000; ++i) {
        // The asked range reaches below 1024 and above 65535, yet every result stays within
        // 1024..65535.
        const int port = wekCommon::getRandom(1001, 99999);
        ASSERT_GE(port, 1024);
        ASSERT_LE(port, 65535);
    }
    for (int i = 0; i < 200; ++i) {
        // The upper bound is exclusive (2000..2010 gives at most 2009). Equal bounds give the
        // bound itself.
        const int value = wekCommon::getRandom(2000, 2010);
        ASSERT_GE(value, 2000);
        ASSERT_LE(value, 2009);
    }
    EXPECT_EQ(wekCommon::getRandom(3000, 3000), 3000);
}

TEST(WekState, PasswordRules)
{
    const struct
    {
        QString text;
        bool regular;
        bool strong;
    } cases[] = {
        {QString(), true, false},
        {QString(32, QLatin1Char('a')), true, false},
        {QString(33, QLatin1Char('a')), false, false},
        {QStringLiteral("abc-123"), false, false},
        {QStringLiteral("abcé"), false, false},
        {QStringLiteral("abcd1234"), true, false},
        {QStringLiteral("ABCD1234"), true, false},
        {QStringLiteral("Abcd1234"), true, true},
        {QStringLiteral("Abc123"), true, false},
        {QStringLiteral("Abcdefgh12345678"), true, true},
        {QStringLiteral("Abcdefgh123456789"), true, false},
    };
    // The regular rule allows up to 32 ASCII letters or digits, empty included. The strong rule
    // also needs upper case, lower case and digits with length 8..16. So "Abc123" is too short, 17
    // characters is too long, and "abcd1234" lacks upper case.
    for (const auto &c : cases) {
        EXPECT_EQ(wekCommon::isMatchRegPwd(c.text), c.regular) << c.text.toStdString();
        EXPECT_EQ(wekCommon::isMatchNewRegPwd(c.text), c.strong) << c.text.toStdString();
    }
}

TEST(WekState, VersionIsTheProgramVersion)
{
    // The expected text is a literal, so it must follow each change of the program version.
    EXPECT_EQ(wekCommon::getExeVersion(), QStringLiteral("V6.1.73"));
}

// Every family list ends in '%' and its '%' count equals its entry count. The multi-scan list is
// the last entry of the Windows USB list. The manually added net name plus an address forms three
// ';' fields, the name having three dot-parts.
TEST(CommonConstants, ListsHaveTheirForm)
{
    const struct
    {
        const QString *list;
        int entries;
    } lists[] = {
        {&DEVICE_NAME_LQ4_MODEL_DUPLEX, 12}, {&DEVICE_NAME_WZ_MODEL_DUPLEX, 3},
        {&DEVICE_NAME_R7700_MODEL_DUPLEX, 8}, {&DEVICE_NAME_R7700_WIN_USB, 8},
        {&DEVICE_NAME_R7700_USB_MULTI_SCAN, 1}, {&DEVICE_NAME_UI_SET_MODEL_HB7, 26},
    };
    for (const auto &l : lists) {
        EXPECT_TRUE(l.list->endsWith(QLatin1Char('%'))) << l.list->toStdString();
        EXPECT_EQ(l.list->count(QLatin1Char('%')), l.entries) << l.list->toStdString();
    }
    EXPECT_FALSE(DEIVEC_NAME_SAFE.endsWith(QLatin1Char('%')));
    EXPECT_EQ(DEIVEC_NAME_SAFE.count(QLatin1Char('%')), 1);
    EXPECT_TRUE(DEVICE_NAME_R7700_WIN_USB.endsWith(DEVICE_NAME_R7700_USB_MULTI_SCAN));

    const QString record = DEIVEC_NAME_MANUAL_ADD_NET + QStringLiteral(";10.0.0.8");
    const QStringList fields = record.split(QLatin1Char(';'));
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields.at(1).split(QLatin1Char('.')).size(), 3);
    EXPECT_EQ(QStringLiteral("Usb").toUpper(), IS_USE_USB);
}
