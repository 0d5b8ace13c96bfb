// The system tab: output naming, the options read back from the main
// configuration file and written by the tab's boxes, the push-scan, ID-card
// and continue-scan switches, and the log export.
#include "settingFixture.h"
#include "settingTestAccess.h"

#include "../documents/docTestUtil.h"
#include "common/tempScanFolder.h"
#include "common/wekcommon.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Adds two shortcuts over the panel fixture: a child widget looked up by its object name, and one
// value read from the main configuration file at cfgPath().
class SettingSystem : public PanelTest
{
protected:
    // findChild gives null when no child of that type has the name, so a wrong name fails on first
    // use.
    template <typename T> T *widget(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    // Tests compare the result with "<absent>" for a key the file does not hold.
    QString cfg(const char *group, const char *key) const
    {
        return configValue(cfgPath(), QString::fromLatin1(group), QString::fromLatin1(key));
    }
};

TEST_F(SettingSystem, NamingSendsThePrefixAndTheSwitches)
{
    PanelSetup setup;
    setup.scanSettings = QStringLiteral("[kivScanSet]\nFileName=Scan\n");
    ASSERT_TRUE(makePanel(setup));
    auto *field = widget<QLineEdit>("leSysSetFileName");
    EXPECT_EQ(field->text(), QStringLiteral("Scan"));

    // Right after init the stored prefix is "image", whatever the field shows.
    widget<QCheckBox>("checkBoxTime")->click();
    // The click sends the prefix stored at init, image, not the field's Scan; against the all-true
    // flags sent by OK before any edit, the time click has turned the second flag false.
    EXPECT_EQ(events, QStringList{QStringLiteral("name:image|true|false|true")});

    events.clear();
    // Each edit sends the whole current text: clearing gives an empty prefix, and each insert adds
    // one letter.
    field->clear();
    field->insert(QStringLiteral("a"));
    field->insert(QStringLiteral("b"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("name:|true|false|true"), QStringLiteral("name:a|true|false|true"),
                                   QStringLiteral("name:ab|true|false|true")}));

    events.clear();
    widget<QCheckBox>("checkBoxDate")->click();
    // The date box drives the first flag.
    EXPECT_EQ(events, QStringList{QStringLiteral("name:ab|false|false|true")});

    events.clear();
    // Shown first, so the hidden check below proves that OK hides the panel.
    panel->show();
    widget<QPushButton>("btnSysSet")->click();
    // OK sends the settings first and the naming again after them, and puts the edited prefix into
    // both the scan and the display records.
    EXPECT_EQ(events, (QStringList{QStringLiteral("settings"), QStringLiteral("name:ab|false|false|true")}));
    EXPECT_EQ(scanRecord.FileName, QStringLiteral("ab"));
    EXPECT_EQ(displayRecord.FileName, QStringLiteral("ab"));
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(SettingSystem, OkBeforeAnyEditSendsTheStoredPrefix)
{
    PanelSetup setup;
    setup.scanSettings = QStringLiteral("[kivScanSet]\nFileName=Scan\n");
    ASSERT_TRUE(makePanel(setup));
    widget<QPushButton>("btnSysSet")->click();
    EXPECT_EQ(events, (QStringList{QStringLiteral("settings"), QStringLiteral("name:image|true|true|true")}));
    // Before any edit, the sent prefix (image) and the scan record's (Scan) differ.
    EXPECT_EQ(scanRecord.FileName, QStringLiteral("Scan"));
}

TEST_F(SettingSystem, OptionsReadBackIntoTheBoxes)
{
    const struct
    {
        const char *name;
        const char *language;
        const char *deviceInfo;
        const char *config;
        // The rows pin exact spellings: LogManage, IsTestModel and OpenPushScan count only as Yes,
        // while IDScanShow takes yes in any case; an absent LogManage still ticks logging, the ID
        // box stays unticked while its group is hidden, the test tab is kept only in Chinese, and
        // push scan is disabled over USB.
        bool logChecked, idGroupShown, idChecked, testTabKept, pushEnabled, pushChecked;
    } cases[] = {
        {"LogManage exact Yes", "english", "net;Quelmar.M1;127.0.0.1", "[Log]\nLogManage=Yes\n",
         true, false, false, false, true, false},
        {"LogManage lower case", "english", "net;Quelmar.M1;127.0.0.1", "[Log]\nLogManage=yes\n",
         false, false, false, false, true, false},
        {"ID scan shown, lower", "english", "net;Quelmar.M1;127.0.0.1",
         "[IDScan]\nIDScanShow=yes\nOpenIDScan=YES\n", true, true, true, false, true, false},
        {"ID scan shown, capital", "english", "net;Quelmar.M1;127.0.0.1",
         "[IDScan]\nIDScanShow=Yes\nOpenIDScan=no\n", true, true, false, false, true, false},
        {"ID scan shown, upper", "english", "net;Quelmar.M1;127.0.0.1", "[IDScan]\nIDScanShow=YES\n",
         true, true, false, false, true, false},
        {"ID scan not shown", "english", "net;Quelmar.M1;127.0.0.1", "[IDScan]\nIDScanShow=on\nOpenIDScan=yes\n",
         true, false, false, false, true, false},
        {"test tab in Chinese", "chinese", "net;Quelmar.M1;127.0.0.1", "[Test]\nIsTestModel=Yes\n",
         true, false, false, true, true, false},
        {"test tab not in English", "english", "net;Quelmar.M1;127.0.0.1", "[Test]\nIsTestModel=Yes\n",
         true, false, false, false, true, false},
        {"test tab needs exact Yes", "chinese", "net;Quelmar.M1;127.0.0.1", "[Test]\nIsTestModel=yes\n",
         true, false, false, false, true, false},
        {"push scan on the network", "english", "net;Quelmar.M1;127.0.0.1", "[PushScan]\nOpenPushScan=Yes\n",
         true, false, false, false, true, true},
        {"push scan needs exact Yes", "english", "net;Quelmar.M1;127.0.0.1", "[PushScan]\nOpenPushScan=YES\n",
         true, false, false, false, true, false},
        {"no push scan over USB", "english", "linuxUsbScan;Quelmar.M1;1a2b&3c4d", "[PushScan]\nOpenPushScan=Yes\n",
         true, false, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PanelSetup setup;
        setup.language = QString::fromLatin1(c.language);
        setup.deviceInfo = QString::fromLatin1(c.deviceInfo);
        setup.config = QString::fromUtf8(c.config);
        ASSERT_TRUE(makePanel(setup));
        EXPECT_EQ(widget<QCheckBox>("chLogManage")->isChecked(), c.logChecked);
        EXPECT_EQ(!widget<QWidget>("gbIDScan")->isHidden(), c.idGroupShown);
        EXPECT_EQ(widget<QCheckBox>("cbIDScan")->isChecked(), c.idChecked);
        auto *tabs = widget<QTabWidget>("tabWi");
        // A test tab that is not kept is taken out of the tab widget, leaving three tabs, and is
        // also disabled, and the test-mode box is unticked with it.
        EXPECT_EQ(tabs->count(), c.testTabKept ? 4 : 3);
        EXPECT_EQ(tabs->indexOf(widget<QWidget>("tabScanTest")) >= 0, c.testTabKept);
        EXPECT_EQ(widget<QWidget>("tabScanTest")->isEnabled(), c.testTabKept);
        EXPECT_EQ(widget<QCheckBox>("chTestMode")->isChecked(), c.testTabKept);
        EXPECT_EQ(widget<QCheckBox>("chPushScan")->isEnabled(), c.pushEnabled);
        EXPECT_EQ(widget<QCheckBox>("chPushScan")->isChecked(), c.pushChecked);
        // The common flag is expected whenever the text holds OpenPushScan=Y, so the YES row and
        // the USB row set it although their box stays unticked.
        EXPECT_EQ(wekCommon::getIsPushScan(), QString::fromUtf8(c.config).contains(QStringLiteral("OpenPushScan=Y")));
        // In every row the test picture is looked for beside the program.
        EXPECT_EQ(settingTestAccess::testPicPath(*panel),
                  QCoreApplication::applicationDirPath() + QStringLiteral("/scanTestMode.jpg"));
        // Reading back writes nothing.
        EXPECT_EQ(cfg("Log", "LogManage") == QStringLiteral("<absent>"),
                  !QString::fromUtf8(c.config).contains(QStringLiteral("LogManage")));
        // No row may raise a message box while the options are read.
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(SettingSystem, MissingConfigurationFailsTheFirstInitOnly)
{
    PanelSetup setup;
    setup.config = QString();
    // With no configuration file the first init returns false and names the missing path.
    EXPECT_FALSE(makePanel(setup));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("information:warn|not find config file ") + cfgPath()});
    // Later inits do not read the options again.
    boxes.clear();
    // A second init on the same panel returns true without reading the options, so no box appears.
    EXPECT_TRUE(panel->init(QString(), setup.deviceInfo));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SettingSystem, LanguageSkinAndLoggingWriteTheirOption)
{
    // Before the text set-up the skin choice writes nothing.
    {
        // A panel made directly, before makePanel's text set-up, writes no skin key when its box
        // changes; unique_ptr deletes it at the block's end.
        std::unique_ptr<setting> fresh(settingTestAccess::make());
        fresh->findChild<QComboBox *>(QStringLiteral("comSkin"))->setCurrentIndex(1);
        EXPECT_EQ(cfg("Language", "UiSkinType"), QStringLiteral("<absent>"));
    }
    ASSERT_TRUE(makePanel());
    // Init writes neither language key, so every value found below comes from a box change.
    EXPECT_EQ(cfg("Language", "UiShow"), QStringLiteral("<absent>"));
    EXPECT_EQ(cfg("Language", "UiSkinType"), QStringLiteral("<absent>"));

    const struct
    {
        const char *combo;
        int index;
        const char *key;
        const char *written;
    } choices[] = {
        {"cbLanguage", 2, "UiShow", "russian"},   {"cbLanguage", 0, "UiShow", "chinese"},
        {"cbLanguage", 1, "UiShow", "english"},   {"comSkin", 1, "UiSkinType", "red"},
        {"comSkin", 0, "UiSkinType", "blue"},
    };
    // Each index differs from the one before it in the same box, since QComboBox signals no change
    // when the index stays the same.
    for (const auto &c : choices) {
        SCOPED_TRACE(c.written);
        combo(c.combo)->setCurrentIndex(c.index);
        EXPECT_EQ(cfg("Language", c.key), QString::fromLatin1(c.written));
    }

    auto *logging = widget<QCheckBox>("chLogManage");
    // Logging starts ticked from the fixture's default file; each click writes No or Yes at once,
    // with no message box.
    ASSERT_TRUE(logging->isChecked());
    logging->click();
    EXPECT_EQ(cfg("Log", "LogManage"), QStringLiteral("No"));
    logging->click();
    EXPECT_EQ(cfg("Log", "LogManage"), QStringLiteral("Yes"));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SettingSystem, PushScanSwitchAndItsMirror)
{
    ASSERT_TRUE(makePanel());
    auto *push = widget<QCheckBox>("chPushScan");
    QStringList fileAtSignal;
    // Records what the file holds at the moment the signal fires.
    QObject::connect(panel.get(), &setting::sigStartPushScan,
                     [&] { fileAtSignal << cfg("PushScan", "OpenPushScan"); });

    push->click();
    EXPECT_EQ(events, QStringList{QStringLiteral("push:true")});
    // The signal goes out before the option is written, so the handler still sees the key absent;
    // Yes is there only afterwards.
    EXPECT_EQ(fileAtSignal, QStringList{QStringLiteral("<absent>")});
    EXPECT_EQ(cfg("PushScan", "OpenPushScan"), QStringLiteral("Yes"));

    // The heartbeat was lost: the box and the file follow, no signal goes back.
    events.clear();
    // The slot sets the box and the file but sends no push event, so the event list stays empty.
    panel->slotSetPushScan(false);
    EXPECT_FALSE(push->isChecked());
    EXPECT_EQ(cfg("PushScan", "OpenPushScan"), QStringLiteral("No"));
    EXPECT_TRUE(events.isEmpty());
    panel->slotSetPushScan(true);
    EXPECT_TRUE(push->isChecked());
    EXPECT_EQ(cfg("PushScan", "OpenPushScan"), QStringLiteral("Yes"));
}

TEST_F(SettingSystem, IdCardSwitchAndItsLock)
{
    PanelSetup setup;
    setup.config = QStringLiteral("[IDScan]\nIDScanShow=yes\n");
    ASSERT_TRUE(makePanel(setup));
    // The shared ID-scan flag is set to no first, so the click is seen turning it on.
    wekCommon::setIsIDScan(QStringLiteral("no"));
    auto *id = widget<QCheckBox>("cbIDScan");

    id->click();
    EXPECT_EQ(events, QStringList{QStringLiteral("idscan:true")});
    EXPECT_TRUE(wekCommon::getIsIDScan());
    // This key is written in lower case, yes or no, unlike the Yes and No of the log and push
    // keys.
    EXPECT_EQ(cfg("IDScan", "OpenIDScan"), QStringLiteral("yes"));

    // Locked during a scan, with its tick kept.
    panel->slotSetUiIDScanEnabled(false);
    // Disabling keeps the tick, and enabling again restores the box unchanged.
    EXPECT_FALSE(id->isEnabled());
    EXPECT_TRUE(id->isChecked());
    panel->slotSetUiIDScanEnabled(true);
    EXPECT_TRUE(id->isEnabled());
    EXPECT_TRUE(id->isChecked());

    id->click();
    EXPECT_EQ(events.last(), QStringLiteral("idscan:false"));
    EXPECT_FALSE(wekCommon::getIsIDScan());
    EXPECT_EQ(cfg("IDScan", "OpenIDScan"), QStringLiteral("no"));
}

// The choice is locked only when a scan continues and the scan record asks for the next-scan
// dialog; either false leaves it enabled.
TEST_F(SettingSystem, ContinueChoiceLockedOnlyForAContinuousScan)
{
    ASSERT_TRUE(makePanel());
    QComboBox *choice = combo("comPlatenScan");
    scanRecord.NextScanDialog = false;
    panel->slotSetScanContinue(true);
    EXPECT_TRUE(choice->isEnabled());
    scanRecord.NextScanDialog = true;
    panel->slotSetScanContinue(true);
    EXPECT_FALSE(choice->isEnabled());
    scanRecord.NextScanDialog = false;
    panel->slotSetScanContinue(false);
    EXPECT_TRUE(choice->isEnabled());
}

// TMPDIR points at a scratch folder and the folder dialog is replaced by a recorder that returns
// answer, so the export runs with no dialog and what it leaves in the temporary folder can be
// checked.
class LogExport : public SettingSystem
{
protected:
    void SetUp() override
    {
        SettingSystem::SetUp();
        oldTmp = qgetenv("TMPDIR");
        // Both the value and whether it was set are kept, so TearDown restores an unset TMPDIR as
        // unset rather than empty.
        hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(out.isValid());
        // The export's temporary folders and "<temp>/scan" land in the test's own.
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        ASSERT_TRUE(makePanel());
        panel->setFolderChooser([this](QWidget *parent, const QString &caption, const QString &start) {
            // Each call records whether the parent was the panel, the caption and the start
            // folder; an empty answer acts as a cancelled dialog.
            asked << QStringLiteral("%1|%2|%3").arg(parent == panel.get() ? "panel" : "other", caption, start);
            return answer;
        });
    }
    void TearDown() override
    {
        if (hadTmp)
            qputenv("TMPDIR", oldTmp);
        else
            qunsetenv("TMPDIR");
        // The log path and the system-path switch are shared state, reset here so later tests
        // start without them.
        wekCommon::setLogPath(QString(), QString());
        wekCommon::setLogUseSysPath(false);
        SettingSystem::TearDown();
    }
    static void writeLog(const QString &path, const QByteArray &text)
    {
        // The log folders do not exist yet, so the folder is made before the file is written.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(writeFileBytes(path, text));
    }
    // AllEntries without Hidden leaves hidden entries out of the listing.
    QStringList tmpEntries() const { return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    QTemporaryDir tmp;
    QTemporaryDir out;
    QString answer;
    QStringList asked;
    QByteArray oldTmp;
    bool hadTmp = false;
};

TEST_F(LogExport, BothLogsBesideTheProgramGoIntoThePackage)
{
    const QString logs = dir.filePath(QStringLiteral("logs"));
    wekCommon::setLogPath(logs + QStringLiteral("/kivScanner.log"), QStringLiteral("kivScanner.log"));
    writeLog(logs + QStringLiteral("/kivScanner.log"), "application\n");
    writeLog(logs + QStringLiteral("/kivCommon.log"), "library\n");
    // Taken before the export, so the later comparison shows that the export's work folder was
    // removed.
    const QStringList tmpBefore = tmpEntries();

    answer = out.path();
    widget<QPushButton>("btnLogOut")->click();
    ASSERT_EQ(asked.size(), 1);
    // The chooser must be parented to the panel and titled Select folder; its start folder is not
    // pinned.
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("panel|Select folder|")));

    // The package name is fixed and does not come from the log names.
    const QString package = out.filePath(QStringLiteral("scan-log.zip"));
    const ZipListing listing = listZip(package);
    ASSERT_TRUE(listing.ok);
    QStringList names = listing.names();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("kivCommon.log"), QStringLiteral("kivScanner.log")}));
    EXPECT_EQ(readZipEntry(package, QStringLiteral("kivScanner.log")), QByteArray("application\n"));
    EXPECT_EQ(readZipEntry(package, QStringLiteral("kivCommon.log")), QByteArray("library\n"));
    // The private work folder is gone; nothing was made beside the logs.
    EXPECT_EQ(tmpEntries(), tmpBefore);
    // No logOut folder beside the logs and still two files in the log folder: the export makes
    // nothing there.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("logOut"))));
    EXPECT_EQ(QDir(logs).entryList(QDir::Files).size(), 2);
}

TEST_F(LogExport, UnderTheTemporaryFolderTheLibraryLogHasItsOwnName)
{
    // With the system path on, the logs sit in the private logs folder under the temporary one,
    // and the library log taken is scanCommon.log; the other library log name beside it must be
    // left out.
    wekCommon::setLogUseSysPath(true);
    ASSERT_TRUE(tempScanFolderIsPrivate(QStringLiteral("logs")));
    const QString logs = tempScanFolder() + QStringLiteral("/logs");
    ASSERT_TRUE(logs.startsWith(tmp.path()));
    wekCommon::setLogPath(logs + QStringLiteral("/norvaScanner.log"), QStringLiteral("norvaScanner.log"));
    writeLog(logs + QStringLiteral("/norvaScanner.log"), "application\n");
    writeLog(logs + QStringLiteral("/scanCommon.log"), "library\n");
    writeLog(logs + QStringLiteral("/kivCommon.log"), "not this one\n");

    answer = out.path();
    widget<QPushButton>("btnLogOut")->click();
    const QString package = out.filePath(QStringLiteral("scan-log.zip"));
    QStringList names = listZip(package).names();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("norvaScanner.log"), QStringLiteral("scanCommon.log")}));
    EXPECT_EQ(readZipEntry(package, QStringLiteral("scanCommon.log")), QByteArray("library\n"));
    // Unlike the first test, the scan folder stays after the export, since it holds the logs, and
    // it is the only entry left under tmp.
    EXPECT_EQ(tmpEntries(), QStringList{QStringLiteral("scan")});
}

TEST_F(LogExport, MissingLibraryLogIsLeftOutAndCancelDoesNothing)
{
    const QString logs = dir.filePath(QStringLiteral("logs"));
    wekCommon::setLogPath(logs + QStringLiteral("/kivScanner.log"), QStringLiteral("kivScanner.log"));
    writeLog(logs + QStringLiteral("/kivScanner.log"), "application\n");
    const QString package = out.filePath(QStringLiteral("scan-log.zip"));

    // An empty answer cancels: no package, no temporary folder, and no package at the root, where
    // an empty folder joined with the package name would point.
    answer.clear();
    widget<QPushButton>("btnLogOut")->click();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_TRUE(tmpEntries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/scan-log.zip")));

    answer = out.path();
    widget<QPushButton>("btnLogOut")->click();
    // With only the application log present, the package holds just that one, and no warning is
    // shown.
    EXPECT_EQ(listZip(package).names(), QStringList{QStringLiteral("kivScanner.log")});
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace
