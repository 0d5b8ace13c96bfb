/*
 * Builds a setting panel for each test from a PanelSetup. It copies the setup into the wekCommon
 * globals, writes or removes the two ini files in the temporary folder, and reads the
 * scan-settings file into a scan record and a derived display record. It then creates the panel
 * with a message presenter that records boxes and turns the panel's signals into strings in
 * events, errors and manualDuplex. SetUp must run first, since it points both config paths into
 * the temporary folder. The other helpers find combos by object name and read the written files
 * back through the same AppConfig reader.
 */
#include "settingFixture.h"

#include "common/wekcommon.h"
#include "protocol/appconfig.h"
#include "scanSetFile.h"
#include "settingTestAccess.h"

#include <QFile>

namespace {
// Open failures are ignored. Truncate replaces whatever an earlier write left.
void writeText(const QString &path, const QString &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}
} // namespace

// Both ini paths point into this test's folder, and screen size and UI flags are fixed, so every
// panel starts from the same globals.
void PanelTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    wekCommon::setCfgFilePath(cfgPath());
    wekCommon::setScanSetParFilePath(scanSetPath());
    wekCommon::setPcWidth(1920);
    wekCommon::setPcHeight(1080);
    wekCommon::setUiQss(QStringLiteral("yes"));
    wekCommon::setUiShowOne(QStringLiteral("no"));
    wekCommon::setUiSkinType(0);
    wekCommon::setIsManualScanDouble(false);
}

// The panel goes before the fixture's own members, including the temporary folder its paths point
// into.
void PanelTest::TearDown()
{
    panel.reset();
}

// Every setup field becomes a wekCommon global read by the panel. dpi1200 and showAllDevices are
// passed as "yes" or "no" text.
void PanelTest::publish(const PanelSetup &s)
{
    wekCommon::setLanguageShow(s.language);
    wekCommon::setDeviceName(s.deviceName);
    wekCommon::setScanModeType(s.modelType);
    wekCommon::setHb7(s.hb7);
    wekCommon::setR7700(s.r7700);
    wekCommon::setWz(s.wz);
    wekCommon::setLq4MulitiScan(s.lq4);
    wekCommon::setR7700UsbMultiScan(s.r7700UsbMulti);
    wekCommon::setOriFileFormat(s.fileFormats);
    wekCommon::setOriFileFormatColor(s.fileFormatsColour);
    wekCommon::setDeviceColorA3(s.colourDevices);
    wekCommon::setOriSizeTypeOld(s.sizesOld);
    wekCommon::setOriSizeTypeNew(s.sizesNew);
    wekCommon::setOriSizeTypeNewDuplex(s.sizesNewDuplex);
    wekCommon::setOriSizeTypeNewBae(s.sizesNewBase);
    wekCommon::setOriSizeDevicesNew(s.devicesNew);
    wekCommon::setOriSizeDevicesNewDuplex(s.devicesDuplex);
    wekCommon::setOriSizeDevicesNewBase(s.devicesBase);
    wekCommon::setManualScanNet(s.devicesManual);
    wekCommon::setOriSizeUsbsNew(s.usbsNew);
    wekCommon::setOriSizeUsbsNewDuplex(s.usbsDuplex);
    wekCommon::setOriSizeUsbsNewBase(s.usbsBase);
    wekCommon::setManualScanUsb(s.usbsManual);
    wekCommon::setIsSuportDpi1200(QLatin1String(s.dpi1200 ? "yes" : "no"));
    wekCommon::setShowAllDevices(QLatin1String(s.showAllDevices ? "yes" : "no"));
}

bool PanelTest::makePanel(const PanelSetup &setup)
{
    publish(setup);
    // Each file is removed first. A null setup string then means no file at all, while an empty
    // non-null string writes an empty file.
    QFile::remove(cfgPath());
    if (!setup.config.isNull())
        writeText(cfgPath(), setup.config);
    QFile::remove(scanSetPath());
    if (!setup.scanSettings.isNull())
        writeText(scanSetPath(), setup.scanSettings);
    {
        // The scope ends this AppConfig before the panel is built. The display record is then
        // derived from the scan record just read.
        AppConfig config(scanSetPath());
        config.iniConfInit(false, false);
        readScanSetFile(config, scanRecord);
    }
    makeDisplayRecord(scanRecord, displayRecord);

    // The recordings are cleared, so a second makePanel in one test starts from empty lists and a
    // zero settings count.
    boxes.clear();
    errors.clear();
    manualDuplex.clear();
    events.clear();
    settingsSent = 0;
    panel.reset(settingTestAccess::make());
    panel->setMessagePresenter(std::make_unique<recordingPresenter>(&boxes));
    panel->getScanParEn(&scanRecord);
    panel->getScanParCh(&displayRecord);
    // An empty outputFolder falls back to the temporary folder.
    const bool ok = panel->init(setup.outputFolder.isEmpty() ? dir.path() : setup.outputFolder, setup.deviceInfo);

    // The connections are made after init, so signals emitted during init are not recorded. A
    // second init, as a device change makes, would be recorded.
    QObject::connect(panel.get(), &setting::sendScanSetting, [this] {
        ++settingsSent;
        events << QStringLiteral("settings");
    });
    const auto flag = [](bool on) { return QLatin1String(on ? "true" : "false"); };
    // A prefix of "scan" with date and picture number on gives "name:scan|true|false|true".
    QObject::connect(panel.get(), &setting::sendPicName, [this, flag](const QString &prefix, PicNameInfos infos) {
        events << QStringLiteral("name:%1|%2|%3|%4").arg(prefix, flag(infos.bDate), flag(infos.bTime), flag(infos.bPicNum));
    });
    QObject::connect(panel.get(), &setting::sendTestMode, [this, flag](bool on) { events << QStringLiteral("test:") + flag(on); });
    QObject::connect(panel.get(), &setting::sigStartPushScan, [this, flag](bool on) { events << QStringLiteral("push:") + flag(on); });
    QObject::connect(panel.get(), &setting::sigScanTips, [this, flag](bool on) { events << QStringLiteral("idscan:") + flag(on); });
    QObject::connect(panel.get(), &setting::setScanBtnUse, [this, flag](bool on) { events << QStringLiteral("scanbutton:") + flag(on); });
    QObject::connect(panel.get(), &setting::sigSendSetErrMsg, [this](const QString &text) { errors << text; });
    QObject::connect(panel.get(), &setting::sigSetUiScanDoblueManual, [this](bool on, const QString &format) {
        manualDuplex << QStringLiteral("%1|%2").arg(QLatin1String(on ? "true" : "false"), format);
    });
    return ok;
}

QComboBox *PanelTest::combo(const char *name) const
{
    return panel->findChild<QComboBox *>(QString::fromLatin1(name));
}

// Returns false when the combo is not found or has no item with that text; findText's -1 covers
// both.
bool PanelTest::choose(const char *comboName, const QString &text) const
{
    QComboBox *box = combo(comboName);
    const int index = box ? box->findText(text) : -1;
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}

// A missing combo gives an empty list.
QStringList PanelTest::comboItems(const char *name) const
{
    QStringList items;
    const QComboBox *box = combo(name);
    for (int i = 0; box && i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

QString PanelTest::scanSetPath() const
{
    return dir.filePath(QStringLiteral("kivScanSetDefault.ini"));
}

QString PanelTest::cfgPath() const
{
    return dir.filePath(QStringLiteral("kivScanConfig.ini"));
}

QByteArray PanelTest::scanSetBytes() const
{
    QFile file(scanSetPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads one key of the scan-set group. A missing key gives "<absent>".
QString PanelTest::fileValue(const QString &key) const
{
    AppConfig config(scanSetPath());
    config.iniConfInit(false, false);
    config.beginGroup(kScanSetGroup);
    const QString value = config.ReadConfig(key, QStringLiteral("<absent>"));
    config.endGroup();
    return value;
}

QStringList PanelTest::fileKeys() const
{
    AppConfig config(scanSetPath());
    config.iniConfInit(false, false);
    return config.allKeys();
}

// Parses the file with the same reader makePanel uses, so a test can compare what was saved with
// what was loaded.
KivScannerParam PanelTest::readBack() const
{
    KivScannerParam record;
    AppConfig config(scanSetPath());
    config.iniConfInit(false, false);
    readScanSetFile(config, record);
    return record;
}

// "<absent>" covers both a file that iniConfInit cannot open and a missing key, and the caller
// cannot tell them apart.
QString configValue(const QString &path, const QString &group, const QString &key)
{
    AppConfig config(path);
    if (!config.iniConfInit(true, false))
        return QStringLiteral("<absent>");
    config.beginGroup(group);
    const QString value = config.ReadConfig(key, QStringLiteral("<absent>"));
    config.endGroup();
    return value;
}
