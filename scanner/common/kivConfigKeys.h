#ifndef KIVCONFIGKEYS_H
#define KIVCONFIGKEYS_H

// The entries of kivScanConfig.ini, declared once: every reader and writer
// names an entry from this table, so the group, the key's spelling, its
// default and the way a switch is spelt cannot drift apart between them.

#include <QString>

class AppConfig;

// How a switch value is recognised as "on".
enum class kivSwitchSpelling
{
    NotASwitch,
    ExactYes, // exactly "Yes"
    UpperYes, // "YES" once upper-cased (any letter case)
    UpperNotNo, // on unless "NO" once upper-cased (absent or empty: on)
};

struct kivConfigKey
{
    const char *group;
    const char *key;
    const char *defaultText;
    kivSwitchSpelling spelling = kivSwitchSpelling::NotASwitch;
};

namespace kivcfg {

inline constexpr kivConfigKey LogManage{"Log", "LogManage", "Yes", kivSwitchSpelling::ExactYes};
// Output folder; empty or not an existing folder: the desktop.
inline constexpr kivConfigKey OutPutPath{"Log", "OutPutPath", ""};
// A note for a person editing the file, written with a chosen output folder.
inline constexpr kivConfigKey InfosNote{"Infos", "info", ""};

// Read by the main window at start-up.
inline constexpr kivConfigKey IsTestModel{"Test", "IsTestModel", "No", kivSwitchSpelling::UpperYes};
inline constexpr kivConfigKey TestModelCfgName{"Test", "TestModelCfgName", "config.json"};
inline constexpr kivConfigKey TestOutPicName{"Test", "TestOutPicName", "scanTestOut.jpg"};
// The settings panel's sample picture of the self-test, beside the program.
inline constexpr kivConfigKey TestModelPic{"Test", "TestModelPic", "scanTestMode.jpg"};
inline constexpr kivConfigKey IsFakeSleep{"Sleep", "IsFakeSleep", "", kivSwitchSpelling::UpperYes};
inline constexpr kivConfigKey IsNeedOcr{"Ocr", "isNeedOcr", "", kivSwitchSpelling::UpperNotNo};
// Read and kept; it switches nothing.
inline constexpr kivConfigKey IsNeedPicTask{"PicTask", "IsNeedPicTask", "", kivSwitchSpelling::UpperNotNo};
inline constexpr kivConfigKey OpenPushScan{"PushScan", "OpenPushScan", "", kivSwitchSpelling::ExactYes};
inline constexpr kivConfigKey IDScanShow{"IDScan", "IDScanShow", "no", kivSwitchSpelling::UpperYes};
inline constexpr kivConfigKey OpenIDScan{"IDScan", "OpenIDScan", "no", kivSwitchSpelling::UpperYes};

inline constexpr kivConfigKey UiShow{"Language", "UiShow", "chinese"};
inline constexpr kivConfigKey UiShowUseQss{"Language", "UiShowUseQss", "no"};
inline constexpr kivConfigKey LogUseSysTempPath{"Language", "LogUseSysTempPath", "no", kivSwitchSpelling::UpperYes};
inline constexpr kivConfigKey UiSkinType{"Language", "UiSkinType", "blue"};
inline constexpr kivConfigKey UiLogo{"Language", "UiLogo", "no"};
inline constexpr kivConfigKey UiShowOne{"Language", "UiShowOne", "no"};

inline constexpr kivConfigKey Version{"Show", "Version", ""};
inline constexpr kivConfigKey CfgFileUseSysTempPath{"Show", "CfgFileUseSysTempPath", "no", kivSwitchSpelling::UpperYes};
inline constexpr kivConfigKey AutoShowJpg{"Show", "AutoShowJpg", "no"};
inline constexpr kivConfigKey AutoShowPdf{"Show", "AutoShowPdf", "no"};
inline constexpr kivConfigKey Dpi1200{"Show", "Dpi1200", "no"};
inline constexpr kivConfigKey ShowAllDevice{"Show", "ShowAllDevice", "", kivSwitchSpelling::UpperYes};

inline constexpr kivConfigKey QueryRequest{"BroadCast", "QueryRequest", ""};

inline constexpr kivConfigKey WakeUpMac{"WakeUp", "Mac", ""};
inline constexpr kivConfigKey WakeUpIp{"WakeUp", "Ip", ""};

inline constexpr kivConfigKey DeviceType{"Devices", "deviceType", ""};
// Off ("NO"): no connection-choice button, and deviceType is stored as this word.
inline constexpr kivConfigKey PortUiShow{"Devices", "portUiShow", "", kivSwitchSpelling::UpperNotNo};
inline constexpr const char *DeviceTypeWithoutPortUi = "autoIp";
inline constexpr kivConfigKey ManualIpDevice{"Devices", "manualIpDevice", ""};
// The remembered network devices: a new choice fills the first empty of
// device1 and device2, else goes to device1 and shifts the others down.
inline constexpr kivConfigKey Device1{"Devices", "device1", ""};
inline constexpr kivConfigKey Device2{"Devices", "device2", ""};
inline constexpr kivConfigKey Device3{"Devices", "device3", ""};

inline constexpr kivConfigKey Vid{"LinuxUsb", "Vid", ""};

// Groups read whole: every key's value is appended to a list.
inline constexpr const char *GroupBroadCast = "BroadCast";
inline constexpr const char *GroupLinuxUsb = "LinuxUsb";
inline constexpr const char *GroupHb7 = "Hb7";
inline constexpr const char *GroupLq4MulitiScan = "Lq4MulitiScan";
inline constexpr const char *GroupR7700 = "R7700";
inline constexpr const char *GroupWz = "Wz";
inline constexpr const char *GroupR7700Usb = "R7700Usb";
inline constexpr const char *GroupR7700UsbMultiScan = "R7700UsbMultiScan";
inline constexpr const char *GroupOriSizeNew = "OriSizeNew";
inline constexpr const char *GroupOriFileFormatNew = "OriFileFormatNew";

// The entry's value in an opened file, or its default when absent.
QString read(AppConfig &config, const kivConfigKey &entry);
// Sets the entry in an opened file; written when the file is closed.
void write(AppConfig &config, const kivConfigKey &entry, const QString &value);
// Whether a value of a switch entry means "on".
bool isOn(const kivConfigKey &entry, const QString &value);
// Every value of a group, in the order of its keys, joined with nothing
// between; keys whose name contains skipKeysWith (when given) are left out.
QString readJoinedGroup(AppConfig &config, const char *group, const char *skipKeysWith = nullptr);

} // namespace kivcfg

#endif // KIVCONFIGKEYS_H
