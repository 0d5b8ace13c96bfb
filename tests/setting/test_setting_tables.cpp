// Value tables of the general devices: file-format lists, the redisplay from
// the scan record, and every choice round trip through records and file.
#include "settingFixture.h"
#include "settingTestAccess.h"
#include "shippedStartup.h"

#include "common/wekcommon.h"

#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

using SettingTables = PanelTest;

// Each case builds a fresh panel whose general format list is the given '%'-separated string. The
// combo texts and the word-to-index table must then match. For example, "pdf%%jpeg" gives pdf at 0
// and jpeg at 1. The lists "jpeg" and "" both give the three items pdf, tiff and jpeg.
TEST_F(SettingTables, FileFormatListGivesOneItemPerWordAtItsOwnIndex)
{
    // Holds the list handed to the panel, the combo texts expected, and the word-to-index table
    // expected. Texts and table words can differ: in the fourth case "ocr_pdf" is shown as
    // "searchable Pdf" but sits in the table at index 2.
    const struct
    {
        const char *list;
        QStringList items;
        QMap<QString, int> table;
    } cases[] = {
        {"pdf%jpeg%", {"pdf", "jpeg"}, {{"pdf", 0}, {"jpeg", 1}}},
        // An empty entry between two words adds no item and leaves no gap.
        {"pdf%%jpeg", {"pdf", "jpeg"}, {{"pdf", 0}, {"jpeg", 1}}},
        {"jpeg", {"pdf", "tiff", "jpeg"}, {{"pdf", 0}, {"tiff", 1}, {"jpeg", 2}}},
        {"", {"pdf", "tiff", "jpeg"}, {{"pdf", 0}, {"tiff", 1}, {"jpeg", 2}}},
        {"encrypt_pdf%Encrypt_pdf%ocr_pdf%compact_pdf",
         {"encrypt Pdf", "Encrypt_pdf", "searchable Pdf", "compact Pdf"},
         {{"encrypt_pdf", 0}, {"Encrypt_pdf", 1}, {"ocr_pdf", 2}, {"compact_pdf", 3}}},
        // A word listed twice is offered once.
        {"pdf%jpeg%pdf", {"pdf", "jpeg"}, {{"pdf", 0}, {"jpeg", 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        // A new setup for each case, so that no list from an earlier case reaches the next panel.
        PanelSetup setup;
        setup.fileFormats = QString::fromLatin1(c.list);
        ASSERT_TRUE(makePanel(setup));
        EXPECT_EQ(comboItems("comFileFormat"), c.items);
        // The table keys are the words from the list, not the combo texts, and they are numbered
        // in the order the combo shows them.
        EXPECT_EQ(settingTestAccess::fileFormats(*panel), c.table);
    }

    // No device name: counted as a colour A3 device, whose own list is used.
    PanelSetup noName;
    // Only the name is cleared; the device info string from the default setup stays, and init is
    // called with an empty name.
    noName.deviceName.clear();
    publish(noName);
    // The two items expected below follow this colour list, in its order, rather than the general
    // list from the setup.
    wekCommon::setOriFileFormatColor(QStringLiteral("tiff%pdf"));
    panel->init(QString(), noName.deviceInfo);
    EXPECT_EQ(comboItems("comFileFormat"), (QStringList{"tiff", "pdf"}));
}

// The settings file asks for 1200 dpi. Whether the combo offers that value depends only on the
// dpi1200 switch in the setup.
TEST_F(SettingTables, ResolutionListFollowsThe1200Switch)
{
    PanelSetup setup;
    setup.scanSettings = QStringLiteral("[kivScanSet]\nResolution=1200\n");
    ASSERT_TRUE(makePanel(setup));
    // Without the switch the list stops at 600, so the recorded 1200 has no item.
    EXPECT_EQ(comboItems("comResolution"), (QStringList{"100", "150", "200", "300", "400", "600"}));
    // Not offered: the first item, which the records and the file take; the
    // table gains nothing.
    EXPECT_EQ(combo("comResolution")->currentIndex(), 0);
    // Both records and the file fall back to 100, the first item's value.
    EXPECT_EQ(scanRecord.Resolution, 100);
    EXPECT_EQ(displayRecord.Resolution, 100);
    EXPECT_EQ(fileValue(QStringLiteral("Resolution")), QStringLiteral("100"));
    EXPECT_FALSE(settingTestAccess::resolutions(*panel).contains(1200));

    // The same file and the same recorded 1200 are used, so the only change between the two panels
    // is the switch.
    setup.dpi1200 = true;
    ASSERT_TRUE(makePanel(setup));
    // With the switch on, 1200 is an item, so the recorded value is shown and the scan record
    // keeps it.
    EXPECT_EQ(combo("comResolution")->currentText(), QStringLiteral("1200"));
    EXPECT_EQ(scanRecord.Resolution, 1200);
}

// A recorded value that no item offers is shown as the first item, and the
// records and the file take that item's value, so a scan never uses a value
// the panel does not show. The tables gain nothing.
TEST_F(SettingTables, UnofferedRecordValuesBecomeTheFirstChoiceEverywhere)
{
    // Of these recorded values only Compression=none is one the default lists offer. The others,
    // such as FileFormat=jpg, have no item.
    PanelSetup setup;
    setup.scanSettings = QStringLiteral("[kivScanSet]\nColorMode=Auto\nDuplexMode=duplexManual\nFileFormat=jpg\n"
                                        "OriginalSize=letter\nCompression=none\n");
    ASSERT_TRUE(makePanel(setup));
    // Per combo: the record field as a member pointer, the file key, the word the scan record must
    // end with, and the text the display record must end with.
    const struct
    {
        const char *combo;
        QString KivScannerParam::*field;
        const char *key;
        const char *word;
        const char *display;
    } cases[] = {
        {"comColorMode", &KivScannerParam::ColorMode, "ColorMode", "auto", "自动"},
        {"comDuplexMode", &KivScannerParam::DuplexMode, "DuplexMode", "simplex", "单面"},
        {"comFileFormat", &KivScannerParam::FileFormat, "FileFormat", "pdf", "pdf"},
        {"comOriginalSize", &KivScannerParam::OriginalSize, "OriginalSize", "auto", "自动"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Index 0 in the combo, the first item's word in the scan record and the file, and its
        // display text in the display record must all agree.
        EXPECT_EQ(combo(c.combo)->currentIndex(), 0);
        EXPECT_EQ(scanRecord.*c.field, QString::fromLatin1(c.word));
        EXPECT_EQ(displayRecord.*c.field, QString::fromUtf8(c.display));
        EXPECT_EQ(fileValue(QString::fromLatin1(c.key)), QString::fromLatin1(c.word));
    }
    // The remembered duplex choice also falls back to "simplex" and does not keep "duplexManual".
    EXPECT_EQ(settingTestAccess::duplexTmp(*panel), QStringLiteral("simplex"));
    // The colour table keeps its four entries; the unoffered "Auto" adds none.
    EXPECT_EQ(settingTestAccess::colourModes(*panel).size(), 4);
    EXPECT_FALSE(settingTestAccess::duplexModes(*panel).contains(QStringLiteral("duplexManual")));
    EXPECT_FALSE(settingTestAccess::fileFormats(*panel).contains(QStringLiteral("jpg")));
    // An offered first item stays as the file has it.
    EXPECT_EQ(fileValue(QStringLiteral("Compression")), QStringLiteral("none"));

    // A template shown later goes the same way.
    KivScannerParam en = scanRecord;
    // Copies, so that the call below edits en and ch rather than the fixture's records.
    KivScannerParam ch = displayRecord;
    // "ofd" is not in the format list, so after the call both copies hold "pdf" and the combo
    // shows it.
    en.FileFormat = QStringLiteral("ofd");
    panel->getScanSetThenShow(&en, &ch);
    EXPECT_EQ(en.FileFormat, QStringLiteral("pdf"));
    EXPECT_EQ(ch.FileFormat, QStringLiteral("pdf"));
    EXPECT_EQ(combo("comFileFormat")->currentText(), QStringLiteral("pdf"));
}

// Null for either record is ignored. The panel's stored pointers still point at the fixture's
// records afterwards.
TEST_F(SettingTables, NullRecordsHandedOverAreNotTaken)
{
    ASSERT_TRUE(makePanel());
    panel->getScanParEn(nullptr);
    panel->getScanParCh(nullptr);
    panel->getScanSetThenShow(nullptr, &displayRecord);
    panel->getScanSetThenShow(&scanRecord, nullptr);
    EXPECT_EQ(settingTestAccess::scanRecord(*panel), &scanRecord);
    EXPECT_EQ(settingTestAccess::displayRecord(*panel), &displayRecord);
    // The panel goes on editing the records it holds.
    ASSERT_TRUE(choose("comColorMode", QStringLiteral("grayscale")));
    // A choice made after the null calls still reaches the fixture's scan record, so the stored
    // pointer is the live one.
    EXPECT_EQ(scanRecord.ColorMode, QStringLiteral("grayscale"));
}

// When the records are unchanged, redisplay returns true, sends no settings and leaves the file
// bytes as they were.
TEST_F(SettingTables, RedisplayRunsHandlersOnlyForChangedChoices)
{
    ASSERT_TRUE(makePanel());
    const QByteArray before = scanSetBytes();
    EXPECT_TRUE(settingTestAccess::redisplay(*panel));
    // No settings are sent because no change handler ran.
    EXPECT_EQ(settingsSent, 0);
    EXPECT_EQ(scanSetBytes(), before);

    // A loaded template is shown; the duplex choice stays the remembered one.
    KivScannerParam en = scanRecord;
    KivScannerParam ch = displayRecord;
    // The template asks for grayscale, duplex and the file name "tpl". The checks below show which
    // of these are taken.
    en.ColorMode = QStringLiteral("grayscale");
    en.DuplexMode = QStringLiteral("duplex");
    en.FileName = QStringLiteral("tpl");
    panel->getScanSetThenShow(&en, &ch);
    EXPECT_EQ(combo("comColorMode")->currentText(), QStringLiteral("grayscale"));
    // The display record gets the converted text for grayscale.
    EXPECT_EQ(ch.ColorMode, QStringLiteral("灰度"));
    // The duplex combo stays on simplex despite the template's "duplex".
    EXPECT_EQ(combo("comDuplexMode")->currentText(), QStringLiteral("simplex"));
    EXPECT_EQ(panel->findChild<QLineEdit *>(QStringLiteral("leSysSetFileName"))->text(), QStringLiteral("tpl"));
    EXPECT_EQ(settingTestAccess::duplexTmp(*panel), QStringLiteral("simplex"));
}

// For every text combo, each entry chosen in turn must land in the scan record, the file, and the
// display record (as the converter's form of the word), and it must survive a read-back of the
// file.
TEST_F(SettingTables, EveryChoiceRoundTripsThroughRecordsAndFile)
{
    ASSERT_TRUE(makePanel());
    struct TextChoice
    {
        const char *combo;
        QString KivScannerParam::*field;
        const char *key;
    };
    // Colour last, so that no format meets black and white.
    const TextChoice texts[] = {
        {"comOriginalSource", &KivScannerParam::OriginalSource, "OriginalSource"},
        {"comOriginalSize", &KivScannerParam::OriginalSize, "OriginalSize"},
        {"comDuplexMode", &KivScannerParam::DuplexMode, "DuplexMode"},
        {"comFileFormat", &KivScannerParam::FileFormat, "FileFormat"},
        {"comExposureMode", &KivScannerParam::ExposureMode, "ExposureMode"},
        {"comCompression", &KivScannerParam::Compression, "Compression"},
        {"comCompressionRatio", &KivScannerParam::CompressionRatio, "CompressionRatio"},
        {"comDuplexDir", &KivScannerParam::DuplexDir, "DuplexDir"},
        {"comSpecialMode", &KivScannerParam::SpecialMode, "SpecialMode"},
        {"comOriginalMedium", &KivScannerParam::OriginalMedium, "OriginalMedium"},
        {"comColorMode", &KivScannerParam::ColorMode, "ColorMode"},
    };
    // Every entry, the first one last so that it is a change too.
    auto eachEntry = [this](const char *name, const std::function<void(int)> &check) {
        // Starting from the last index means every setCurrentIndex differs from the one before.
        // The check then sees what the panel wrote for that entry.
        QComboBox *box = combo(name);
        for (int i = box->count() - 1; i >= 0; --i) {
            box->setCurrentIndex(i);
            check(i);
        }
    };
    int words = 0;
    for (const TextChoice &t : texts) {
        eachEntry(t.combo, [&](int index) {
            // The record as read back from the file. A word written in one spelling and read in
            // another fails here.
            const KivScannerParam back = readBack();
            const QString word = scanRecord.*t.field;
            SCOPED_TRACE(std::string(t.combo) + " " + word.toStdString());
            // An empty word would mean the entry reached no record field.
            EXPECT_FALSE(word.isEmpty());
            EXPECT_EQ(combo(t.combo)->currentIndex(), index);
            EXPECT_EQ(fileValue(QString::fromLatin1(t.key)), word);
            EXPECT_EQ(displayRecord.*t.field, wekCommon::covertScanPramEnToCh(word));
            EXPECT_EQ(back.*t.field, word);
            ++words;
        });
    }
    // One term per combo in the order of texts, for example 3 for source and 4 for colour, 48 in
    // all. A combo that gains or loses an entry changes this count.
    EXPECT_EQ(words, 3 + 12 + 2 + 6 + 5 + 4 + 3 + 2 + 2 + 5 + 4);
    // Colour came last, so no format choice met black and white, and no message was raised.
    EXPECT_TRUE(errors.isEmpty());

    eachEntry("comResolution", [&](int) {
        // Resolution is written as the item text itself and held as a number: item "300" writes
        // "300" and sets 300.
        EXPECT_EQ(fileValue(QStringLiteral("Resolution")), combo("comResolution")->currentText());
        EXPECT_EQ(scanRecord.Resolution, combo("comResolution")->currentText().toInt());
        EXPECT_EQ(displayRecord.Resolution, scanRecord.Resolution);
        EXPECT_EQ(readBack().Resolution, scanRecord.Resolution);
    });
    eachEntry("comExposureLevel", [&](int index) {
        // Exposure level is the item's index: index 2 writes "2" and sets 2.
        EXPECT_EQ(fileValue(QStringLiteral("ExposureLevel")), QString::number(index));
        EXPECT_EQ(scanRecord.ExposureLevel, index);
        EXPECT_EQ(readBack().ExposureLevel, index);
    });
    // Two on/off combos where index 0 means on, written "yes"; every other index means off,
    // written "no".
    for (const char *name : {"comPlatenScan", "comImpermeability"}) {
        const bool continueScan = qstrcmp(name, "comPlatenScan") == 0;
        const QString key = QLatin1String(continueScan ? "NextScanDialog" : "Impermeability");
        bool KivScannerParam::*flag = continueScan ? &KivScannerParam::NextScanDialog : &KivScannerParam::Impermeability;
        eachEntry(name, [&](int index) {
            SCOPED_TRACE(name);
            const bool on = index == 0;
            EXPECT_EQ(fileValue(key), QLatin1String(on ? "yes" : "no"));
            EXPECT_EQ(scanRecord.*flag, on);
            EXPECT_EQ(displayRecord.*flag, on);
            EXPECT_EQ(readBack().*flag, on);
        });
    }
}

// The file-format lists of the shipped configuration, as start-up reads them,
// for a general and a colour device: each word is one the scan task and the
// rules know, each can be chosen into both records and the file, and black
// and white turns JPEG and compressed PDF into PDF.
TEST_F(SettingTables, ShippedFileFormatsThroughThePanelRules)
{
    // The directory and its start-up copies are removed when the test ends.
    QTemporaryDir appDir;
    ASSERT_TRUE(startWithShippedConfig(appDir.path()));
    QFile shippedSettings(shippedFile("kivScanSetDefault.ini"));
    ASSERT_TRUE(shippedSettings.open(QIODevice::ReadOnly));
    PanelSetup general;
    // The lists as start-up read them from the shipped configuration.
    general.fileFormats = wekCommon::getOriFileFormat();
    general.fileFormatsColour = wekCommon::getOriFileFormatColor();
    general.colourDevices = wekCommon::getDeviceColorA3();
    general.scanSettings = QString::fromUtf8(shippedSettings.readAll());
    PanelSetup colour = general;
    // The first name in the '%'-separated colour device list: "A%B" gives "A".
    colour.deviceName = general.colourDevices.section(QLatin1Char('%'), 0, 0);
    colour.deviceInfo = QStringLiteral("net;%1;127.0.0.1").arg(colour.deviceName);
    ASSERT_FALSE(colour.deviceName.isEmpty());
    // The panel works on the fixture's files, not the start-up copies.
    wekCommon::setCfgFilePath(cfgPath());
    wekCommon::setScanSetParFilePath(scanSetPath());

    const QStringList known{"pdf", "tiff", "jpeg", "encrypt_pdf", "compact_pdf", "ocr_pdf"};
    for (const PanelSetup *setup : {&general, &colour}) {
        SCOPED_TRACE(setup->deviceName.toStdString());
        // The colour device is expected to offer the colour list, and the general device the
        // general list.
        const QString list = setup == &colour ? setup->fileFormatsColour : setup->fileFormats;
        // Empty entries are skipped here, as the panel skips them, so the item count below can be
        // compared.
        const QStringList words = list.split(QLatin1Char('%'), Qt::SkipEmptyParts);
        EXPECT_TRUE(words.contains(QStringLiteral("jpeg")));
        ASSERT_TRUE(makePanel(*setup));
        // The shipped settings are all offered: the first start keeps every one.
        QSettings shipped(shippedFile("kivScanSetDefault.ini"), QSettings::IniFormat);
        shipped.beginGroup(QStringLiteral("kivScanSet"));
        for (const QString &key : shipped.childKeys())
            EXPECT_EQ(fileValue(key), shipped.value(key).toString()) << key.toStdString();
        // One item per word. A word listed twice in the shipped list would make the combo shorter
        // and fail here.
        EXPECT_EQ(combo("comFileFormat")->count(), words.size());
        const QMap<QString, int> table = settingTestAccess::fileFormats(*panel);

        for (const QString &word : words) {
            SCOPED_TRACE(word.toStdString());
            EXPECT_TRUE(known.contains(word)) << "a word the scan task does not know";
            // A word missing from the table gives index -1, and the checks below then fail for it.
            combo("comFileFormat")->setCurrentIndex(table.value(word, -1));
            EXPECT_EQ(scanRecord.FileFormat, word);
            EXPECT_EQ(displayRecord.FileFormat, wekCommon::covertScanPramEnToCh(word));
            EXPECT_EQ(fileValue(QStringLiteral("FileFormat")), word);
        }

        // Monochrome is chosen through the text table, so the black-and-white rule applies to each
        // format chosen afterwards.
        ASSERT_TRUE(choose("comColorMode", settingTestAccess::texts(*panel).strMonochrome));
        for (const QString &word : words) {
            SCOPED_TRACE(word.toStdString());
            // Cleared for each word, so the count below belongs to this choice alone.
            errors.clear();
            combo("comFileFormat")->setCurrentIndex(table.value(word, -1));
            // Only jpeg and compact_pdf are turned into pdf; every other word is kept as chosen.
            const bool toPdf = word == QLatin1String("jpeg") || word == QLatin1String("compact_pdf");
            const QString kept = toPdf ? QStringLiteral("pdf") : word;
            EXPECT_EQ(scanRecord.FileFormat, kept);
            EXPECT_EQ(fileValue(QStringLiteral("FileFormat")), kept);
            EXPECT_EQ(combo("comFileFormat")->currentIndex(), table.value(kept));
            // Exactly one message for each format that was turned, and none otherwise.
            EXPECT_EQ(errors.size(), toPdf ? 1 : 0);
        }
    }
}

// With the file deleted, a single choice recreates it holding only that key under the kivScanSet
// group.
TEST_F(SettingTables, FirstChoiceCreatesAMissingFileWithOneKey)
{
    ASSERT_TRUE(makePanel());
    ASSERT_TRUE(QFile::remove(scanSetPath()));
    // The item text depends on the panel's language. Either way, the word written is "tablet".
    ASSERT_TRUE(choose("comDuplexDir", QStringLiteral("便笺")) || choose("comDuplexDir", QStringLiteral("tablet")));
    EXPECT_EQ(fileKeys(), QStringList{QStringLiteral("kivScanSet/DuplexDir")});
    EXPECT_EQ(fileValue(QStringLiteral("DuplexDir")), QStringLiteral("tablet"));
}

// saveBool writes true as "yes" and false as "no"; saveInt writes the decimal number.
TEST_F(SettingTables, SwitchAndNumberWritersSpellAsTheTable)
{
    ASSERT_TRUE(makePanel());
    EXPECT_TRUE(settingTestAccess::saveBool(*panel, QStringLiteral("NextScanDialog"), true));
    EXPECT_EQ(fileValue(QStringLiteral("NextScanDialog")), QStringLiteral("yes"));
    EXPECT_TRUE(settingTestAccess::saveBool(*panel, QStringLiteral("Impermeability"), false));
    EXPECT_EQ(fileValue(QStringLiteral("Impermeability")), QStringLiteral("no"));
    EXPECT_TRUE(settingTestAccess::saveInt(*panel, QStringLiteral("PagesPerFile"), 7));
    EXPECT_EQ(fileValue(QStringLiteral("PagesPerFile")), QStringLiteral("7"));
    // A key the scan-settings table does not declare is not written.
    settingTestAccess::saveInt(*panel, QStringLiteral("NoSuchKey"), 1);
    EXPECT_EQ(fileValue(QStringLiteral("NoSuchKey")), QStringLiteral("<absent>"));
    // An undeclared key also raises no message box.
    EXPECT_TRUE(boxes.isEmpty());
}
