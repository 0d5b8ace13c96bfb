#ifndef KIVCOMMONDEF_H
#define KIVCOMMONDEF_H

// The application's shared vocabulary: one definition each (kivCommonDef.cpp),
// read by every source file. None of these is ever assigned after start-up.

#include <QString>

// Program version and the names of the two configuration files.
extern const QString strVersion;
extern const QString kivScanConfig;
extern const QString scanSetDefCfg;

// Texts used only by the probes of another operating system's USB driver.
extern const QString strUsbDevice;
extern const QString strWinUsbGuid;
extern const QString strWinUsbPrintGuid;
extern const QString winUsbRegPath;

// Connection kinds: first field of every device-info text.
extern const QString WIN_USB_CONNECT;
extern const QString LINUX_USB_CONNECT;
extern const QString LINUX_USB_CONNECT_BY_LIBUSB;
extern const QString NET_CONNECT;
extern const QString NOT_CONNECT;
extern const QString WIN_USB_HANDLE_CONNECT;

// Model-series markers.
extern const QString DEIVEC_NAME_PN;
extern const QString DEIVEC_NAME_PX;
extern const QString DEIVEC_NAME_HB7;

// Built-in family lists: entries each followed by "%". The state store starts
// its own replaceable copies from these; nothing else reads them.
extern const QString DEVICE_NAME_LQ4_MODEL_DUPLEX;
extern const QString DEVICE_NAME_WZ_MODEL_DUPLEX;
extern const QString DEVICE_NAME_R7700_MODEL_DUPLEX;
extern const QString DEVICE_NAME_R7700_WIN_USB;
extern const QString DEVICE_NAME_R7700_USB_MULTI_SCAN;

// Secured models (inverted body encoding); joined by "%", no trailing "%".
extern const QString DEIVEC_NAME_SAFE;

// Model types of the colour devices, joined by ";". A model type counts as
// colour when it occurs anywhere in this text (case-sensitive).
extern const QString colorDevice;

// Placeholder record of a manually added network device; ";" and the
// address are appended to make a device-info text.
extern const QString DEIVEC_NAME_MANUAL_ADD_NET;

extern const QString DEVICE_NAME_UI_SET_MODEL_HB7;

// UI language tags, compared as they stand.
extern const QString IS_CHINESE_SHOW;
extern const QString IS_ENGLISH_SHOW;
extern const QString IS_RUSSIAN_SHOW;
extern const QString IS_UNKOWN_SHOW;

// Marks a page code name as a picture made by image processing (searched
// case-sensitively).
extern const QString isOpecvPic;

// Connection-choice words, compared with the upper-cased configuration value.
extern const QString IS_USE_AUTO_FIND;
extern const QString IS_USE_USB;
extern const QString IS_USE_MANUAL_IP;

#endif // KIVCOMMONDEF_H
