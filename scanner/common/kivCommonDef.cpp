// Shared constants of the common header: one definition each.
#include "kivCommonDef.h"

#ifndef KIV_VERSION_TEXT
// A build may define KIV_VERSION_TEXT itself; this text is used only when it does not.
#define KIV_VERSION_TEXT "V6.1.73"
#endif

const QString strVersion = QStringLiteral(KIV_VERSION_TEXT);
const QString kivScanConfig = QStringLiteral("kivScanConfig.ini");
const QString scanSetDefCfg = QStringLiteral("kivScanSetDefault.ini");

// Only the other operating system's USB probes read these; no Linux path does.
const QString strUsbDevice = QStringLiteral("\\\\?\\usb#vid_2e8a&pid_7701#kivscan#{6bdd1fc6-810f-11d0-bec7-08002be2092f}");
const QString strWinUsbGuid = QStringLiteral("{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
const QString strWinUsbPrintGuid = QStringLiteral("{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
// Each doubled backslash is one C++ escape, so the stored text holds single backslashes.
const QString winUsbRegPath = QStringLiteral("SYSTEM\\CurrentControlSet\\Enum\\USB");

const QString WIN_USB_CONNECT = QStringLiteral("scan-winUsb");
const QString LINUX_USB_CONNECT = QStringLiteral("linuxUsb");
// LINUX_USB_CONNECT is a prefix of this kind, so only a whole-field comparison tells the two
// apart.
const QString LINUX_USB_CONNECT_BY_LIBUSB = QStringLiteral("linuxUsbScan");
const QString NET_CONNECT = QStringLiteral("net");
const QString NOT_CONNECT = QStringLiteral("not-device-connect");
const QString WIN_USB_HANDLE_CONNECT = QStringLiteral("scan-winUsbHandle-usb");

const QString DEIVEC_NAME_PN = QStringLiteral("PN");
const QString DEIVEC_NAME_PX = QStringLiteral("PX");
// The HB7 marker also occurs inside every entry of DEVICE_NAME_UI_SET_MODEL_HB7.
const QString DEIVEC_NAME_HB7 = QStringLiteral("HB7");

// Product data: the configuration file replaces the family lists at start-up.
const QString DEVICE_NAME_LQ4_MODEL_DUPLEX = QStringLiteral(
    "Quelmar.LQ4-3000%Quelmar.LQ4-3010%Quelmar.LQ4-3020%"
    "Quelmar.LQ4-3030%Quelmar.LQ4-3040%Quelmar.LQ4-3050%"
    "Quelmar.LQ4-3060%Quelmar.LQ4-3070%Quelmar.LQ4-3080%"
    "Quelmar.LQ4-3090%Quelmar.LQ4-3100%Quelmar.LQ4-3110%");
// The first two entries have no "Quelmar." prefix, unlike the third; entries are kept as written.
const QString DEVICE_NAME_WZ_MODEL_DUPLEX = QStringLiteral(
    "WZ-2100%WZ-2200%Quelmar.WZ-2300%");
const QString DEVICE_NAME_R7700_MODEL_DUPLEX = QStringLiteral(
    "Quelmar.R7700%Quelmar.R7700D%Quelmar.R7710%Quelmar.R7710D%"
    "Quelmar.R7720%Quelmar.R7720D%Quelmar.R7730%Quelmar.R7730D%");
const QString DEVICE_NAME_R7700_WIN_USB = QStringLiteral(
    "VID_2E8A&PID_7701%VID_2E8A&PID_7702%VID_2E8A&PID_7703%"
    "VID_2E8A&PID_7704%VID_2E8A&PID_7705%VID_2E8A&PID_7706%"
    "VID_2E8A&PID_7707%VID_2E8A&PID_7708%");
// Holds one entry, the same as the last entry of DEVICE_NAME_R7700_WIN_USB.
const QString DEVICE_NAME_R7700_USB_MULTI_SCAN = QStringLiteral("VID_2E8A&PID_7708%");

// With no trailing "%", splitting on "%" gives exactly the two model names and no empty tail.
const QString DEIVEC_NAME_SAFE = QStringLiteral("Quelmar.BZQ-S5100%Quelmar.BZQ-S5200");

// Because the test is a substring search, "R7730" also counts as colour through "R7730D".
const QString colorDevice = QStringLiteral("R7730D;R7730C;BZQ-C5100;BZQ-C5200;WZ-C2300;");

// Appending ";" and an address keeps "net", the text of NET_CONNECT, as the first field.
const QString DEIVEC_NAME_MANUAL_ADD_NET = QStringLiteral("net;XXX.BZQ-XXX.XXX");

// Twenty-six model names, each followed by "%".
const QString DEVICE_NAME_UI_SET_MODEL_HB7 = QStringLiteral(
    "Quelmar.HB7-6000%Quelmar.HB7-6010%Quelmar.HB7-6020%"
    "Quelmar.HB7-6030%Quelmar.HB7-6040%Quelmar.HB7-6050%"
    "Quelmar.HB7-6060%Quelmar.HB7-6070%Quelmar.HB7-6080%"
    "Quelmar.HB7-6090%Quelmar.HB7-6100%Quelmar.HB7-6110%"
    "Quelmar.HB7-6120%Quelmar.HB7-6130%Quelmar.HB7-6140%"
    "Quelmar.HB7-6150%Quelmar.HB7-6160%Quelmar.HB7-6170%"
    "Quelmar.HB7-6180%Quelmar.HB7-6190%Quelmar.HB7-6200%"
    "Quelmar.HB7-6210%Quelmar.HB7-6220%Quelmar.HB7-6230%"
    "Quelmar.HB7-6240%Quelmar.HB7-6250%");

const QString IS_CHINESE_SHOW = QStringLiteral("chinese");
const QString IS_ENGLISH_SHOW = QStringLiteral("english");
const QString IS_RUSSIAN_SHOW = QStringLiteral("russian");
// Matches neither "english" nor "russian", so textInLanguage gives the Chinese column for it.
const QString IS_UNKOWN_SHOW = QStringLiteral("xxx");

const QString isOpecvPic = QStringLiteral("cv");

const QString IS_USE_AUTO_FIND = QStringLiteral("AUTOFIND");
const QString IS_USE_USB = QStringLiteral("USB");
// Kept upper-case so that a configured "manualIp" becomes "MANUALIP" and matches.
const QString IS_USE_MANUAL_IP = QStringLiteral("MANUALIP");
