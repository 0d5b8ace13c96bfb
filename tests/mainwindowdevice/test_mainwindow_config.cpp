// The main window's two configuration readers and the scan-settings reset.
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTextEdit>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike, which is enough for the check that defaults are not written.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True when the window's own list of hidden form widgets holds the object name, so hiding done by
// the configuration is told apart from the widget's visibility.
bool hiddenByProgram(const MainWindow &w, const char *name)
{
    return hiddenFormWidgets(w).contains(QString::fromLatin1(name));
}

// Chinese with style sheets: the only display that offers the OCR button, so
// only the configuration can hide it.
WindowSetup chineseSetup(const QString &configText)
{
    WindowSetup setup;
    setup.language = QStringLiteral("chinese");
    setup.useQss = QStringLiteral("yes");
    setup.configText = configText;
    return setup;
}

// Reading an empty configuration fills in every default in memory but writes nothing back to the
// file.
TEST(MainWindowConfig, EmptyFileGivesTheDefaultsAndIsNotWritten)
{
    WindowMaker maker;
    bool ok = false;
    auto window = maker.make(chineseSetup(QString()), &ok);
    ASSERT_TRUE(ok);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    EXPECT_EQ(MainWindowTestAccess::outPutPath(*window), desktop);
    EXPECT_EQ(window->findChild<QTextEdit *>(QStringLiteral("textEditPicPath"))->toPlainText(), desktop);
    // Only the end of the temporary scan path is fixed, since its start depends on the machine.
    EXPECT_TRUE(MainWindowTestAccess::tempScanPath(*window).endsWith(QStringLiteral("/scan/")));
    EXPECT_FALSE(hiddenByProgram(*window, "btnOcr"));
    EXPECT_FALSE(hiddenByProgram(*window, "btnPort"));
    EXPECT_TRUE(MainWindowTestAccess::portChoice(*window).isEmpty());
    EXPECT_TRUE(MainWindowTestAccess::openPushScan(*window).isEmpty());
    EXPECT_EQ(MainWindowTestAccess::testCfgName(*window), QStringLiteral("config.json"));
    EXPECT_EQ(MainWindowTestAccess::testOutPicName(*window), QStringLiteral("scanTestOut.jpg"));
    EXPECT_EQ(MainWindowTestAccess::idScanState(*window), 0);
    EXPECT_FALSE(wekCommon::getDeviceIsTestMode());
    EXPECT_FALSE(wekCommon::getDeviceSleepState());
    // The maker's configuration file is still empty after the window is built.
    EXPECT_TRUE(readAll(maker.dir() + QStringLiteral("/kivScanConfig.ini")).isEmpty());
}

// The OCR value is written in quotes and "no" still hides the button, so the quotes do not reach
// the comparison. "NO" also hides it but "No " does not: the match ignores case but not a trailing
// space.
TEST(MainWindowConfig, SwitchSpellings)
{
    const struct
    {
        const char *ocr;
        bool ocrHidden;
    } ocrCases[] = {{"no", true}, {"NO", true}, {"No ", false}, {"yes", false}};
    for (const auto &c : ocrCases) {
        WindowMaker maker;
        auto window = maker.make(chineseSetup(QStringLiteral("[Ocr]\nisNeedOcr=\"%1\"\n").arg(QLatin1String(c.ocr))));
        EXPECT_EQ(hiddenByProgram(*window, "btnOcr"), c.ocrHidden) << c.ocr;
    }

    const struct
    {
        const char *show;
        const char *open;
        int state;
        bool idScan;
    } idCases[] = {{"yes", "no", 0, false}, {"YES", "Yes", 1, true}, {"no", "yes", 0, false}};
    for (const auto &c : idCases) {
        // The ID-scan flag is process-wide, so it is cleared before each window. Otherwise an
        // earlier case that turned it on would pass the next one.
        wekCommon::setIsIDScan(QStringLiteral("no"));
        WindowMaker maker;
        auto window = maker.make(chineseSetup(
            QStringLiteral("[IDScan]\nIDScanShow=%1\nOpenIDScan=%2\n").arg(QLatin1String(c.show), QLatin1String(c.open))));
        EXPECT_EQ(MainWindowTestAccess::idScanState(*window), c.state) << c.show << c.open;
        EXPECT_EQ(wekCommon::getIsIDScan(), c.idScan) << c.show << c.open;
    }
    // Cleared once more so that later tests start with the flag off.
    wekCommon::setIsIDScan(QStringLiteral("no"));

    // One file covers three sections. The push-scan word is kept as written ("YES"), while the
    // test and sleep words become process-wide flags, reset at the end for later tests.
    WindowMaker maker;
    auto window = maker.make(chineseSetup(QStringLiteral("[PushScan]\nOpenPushScan=YES\n[Test]\nIsTestModel=yes\n"
                                                         "[Sleep]\nIsFakeSleep=Yes\n")));
    EXPECT_EQ(MainWindowTestAccess::openPushScan(*window), QStringLiteral("YES"));
    EXPECT_TRUE(wekCommon::getDeviceIsTestMode());
    EXPECT_TRUE(wekCommon::getDeviceSleepState());
    wekCommon::setDeviceTestMode(QStringLiteral("No"));
    wekCommon::setDeviceSleepState(QString());
}

// With the port window hidden, the in-memory choice keeps the word read ("USB"), but the file gets
// deviceType=autoIp. portUiShow is left as read.
TEST(MainWindowConfig, HiddenPortWindowStoresAutoIpButKeepsTheWordRead)
{
    WindowMaker maker;
    auto window = maker.make(chineseSetup(QStringLiteral("[Devices]\nportUiShow=No\ndeviceType=USB\n")));
    EXPECT_TRUE(hiddenByProgram(*window, "btnPort"));
    EXPECT_EQ(MainWindowTestAccess::portChoice(*window), QStringLiteral("USB"));
    QSettings file(maker.dir() + QStringLiteral("/kivScanConfig.ini"), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("Devices/deviceType")).toString(), QStringLiteral("autoIp"));
    EXPECT_EQ(file.value(QStringLiteral("Devices/portUiShow")).toString(), QStringLiteral("No"));
}

// Only a path naming an existing folder is used. The configuration file's own path and a folder
// that does not exist both fall back to the desktop.
TEST(MainWindowConfig, OutputFolderMustBeAnExistingFolder)
{
    WindowMaker maker;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString folder = maker.dir();
    const QString file = maker.dir() + QStringLiteral("/kivScanConfig.ini");
    const struct
    {
        QString value;
        QString used;
    } cases[] = {
        {folder, folder},
        {file, desktop},
        {folder + QStringLiteral("/missing"), desktop},
    };
    // One maker for all cases: each make writes the new configuration text before the window reads
    // it.
    for (const auto &c : cases) {
        auto window = maker.make(chineseSetup(QStringLiteral("[Log]\nOutPutPath=") + c.value + QLatin1Char('\n')));
        EXPECT_EQ(MainWindowTestAccess::outPutPath(*window), c.used) << c.value.toStdString();
    }
}

// Unlike the configuration switches, the scan-settings switches are on only for lowercase "yes":
// "YES" and "Yes" read as off, as do "no" and "1". The password is loaded into both parameter
// sets.
TEST(MainWindowConfig, ScanSettingsSwitchesAndPassword)
{
    WindowMaker maker;
    auto window = maker.make(WindowSetup{}); // the file holds Resolution=600 only
    EXPECT_TRUE(MainWindowTestAccess::scanParam(*window)->PdfPassword.isEmpty());
    EXPECT_TRUE(MainWindowTestAccess::scanParamCh(*window)->PdfPassword.isEmpty());
    // With no ColorMode in the file, the Chinese parameter set holds its default display word.
    EXPECT_EQ(MainWindowTestAccess::scanParamCh(*window)->ColorMode, QStringLiteral("自动"));

    const QString scanSet = maker.dir() + QStringLiteral("/kivScanSetDefault.ini");
    const struct
    {
        const char *impermeability;
        const char *next;
        bool on;
    } cases[] = {{"yes", "yes", true}, {"YES", "Yes", false}, {"no", "1", false}};
    for (const auto &c : cases) {
        // A second window per case, pointed at the maker's configuration before init, so that init
        // reads the scan-settings file just rewritten.
        MainWindow second;
        wekCommon::setCfgFilePath(maker.dir() + QStringLiteral("/kivScanConfig.ini"));
        QFile file(scanSet);
        // Truncate, so no key from the previous case is left behind.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[kivScanSet]\nImpermeability=%1\nNextScanDialog=%2\nPdfPassword=abc1\n")
                       .arg(QLatin1String(c.impermeability), QLatin1String(c.next))
                       .toUtf8());
        file.close();
        ASSERT_TRUE(second.init(QString()));
        EXPECT_EQ(MainWindowTestAccess::scanParam(second)->Impermeability, c.on) << c.impermeability;
        EXPECT_EQ(MainWindowTestAccess::scanParam(second)->NextScanDialog, c.on) << c.next;
        EXPECT_EQ(MainWindowTestAccess::scanParamCh(second)->Impermeability, c.on);
        EXPECT_EQ(MainWindowTestAccess::scanParam(second)->PdfPassword, QStringLiteral("abc1"));
        EXPECT_EQ(MainWindowTestAccess::scanParamCh(second)->PdfPassword, QStringLiteral("abc1"));
    }
}

TEST(MainWindowConfig, ResetWritesTheDefaultsWithAnEmptyPassword)
{
    WindowMaker maker;
    auto window = maker.make(WindowSetup{});
    const QString scanSet = maker.dir() + QStringLiteral("/kivScanSetDefault.ini");
    {
        QSettings before(scanSet, QSettings::IniFormat);
        before.setValue(QStringLiteral("kivScanSet/PdfPassword"), QStringLiteral("secret"));
        before.setValue(QStringLiteral("kivScanSet/ColorMode"), QStringLiteral("gray"));
    }
    ASSERT_TRUE(MainWindowTestAccess::resetIniScanSetCfg(*window));

    QSettings file(scanSet, QSettings::IniFormat);
    // The infos group holds Chinese text, so the file is read as UTF-8 for the comparisons below.
    file.setIniCodec("UTF-8");
    const struct
    {
        const char *key;
        const char *value;
    } expected[] = {
        {"ColorMode", "auto"},       {"OriginalSource", "auto"},     {"OriginalSize", "auto"},
        {"Resolution", "300"},       {"DuplexMode", "simplex"},      {"FileFormat", "pdf"},
        {"ExposureMode", "text"},    {"ExposureLevel", "0"},         {"FileName", "Image"},
        {"Compression", "none"},     {"CompressionRatio", "low"},    {"Rotation", "rot_off"},
        {"DuplexDir", "book"},       {"SpecialMode", "none"},        {"PdfPassword", ""},
        {"Impermeability", "yes"},   {"OriginalMedium", "Normal1"},  {"PagesPerFile", "0"},
        {"NextScanDialog", "no"},
    };
    file.beginGroup(QStringLiteral("kivScanSet"));
    // Exactly 19 keys, so the reset leaves none of the old keys beyond the defaults listed, and
    // the seeded values are overwritten.
    EXPECT_EQ(file.childKeys().size(), int(sizeof(expected) / sizeof(expected[0])));
    for (const auto &e : expected)
        EXPECT_EQ(file.value(QString::fromLatin1(e.key)).toString(), QString::fromLatin1(e.value)) << e.key;
    file.endGroup();
    // The raw bytes are searched too, so the old password is not left anywhere in the file, in any
    // group.
    EXPECT_FALSE(readAll(scanSet).contains("secret"));
    file.beginGroup(QStringLiteral("infos"));
    // The infos group gets 20 keys: the "info" heading line and one entry of allowed values for
    // each setting.
    EXPECT_EQ(file.childKeys().size(), 20);
    EXPECT_EQ(file.value(QStringLiteral("info")).toString(), QStringLiteral("如需修改---支持如下值"));
    EXPECT_EQ(file.value(QStringLiteral("NextScanDialog")).toString(), QStringLiteral("是否连续平板-->是 否"));
    EXPECT_EQ(file.value(QStringLiteral("PdfPassword")).toString(), QString());
    file.endGroup();

    // A file that cannot be written: the tip box, and false.
    BoxAnswerer boxes;
    // A path under a folder that does not exist makes the open fail. Exactly one tip box is shown,
    // and the reset returns false.
    wekCommon::setScanSetParFilePath(maker.dir() + QStringLiteral("/missing/folder/kivScanSetDefault.ini"));
    EXPECT_FALSE(MainWindowTestAccess::resetIniScanSetCfg(*window));
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_TRUE(boxes.seen.first().startsWith(QStringLiteral("tip|open "))) << boxes.seen.first().toStdString();
    EXPECT_TRUE(boxes.seen.first().endsWith(QStringLiteral(" fail")));
}

} // namespace
