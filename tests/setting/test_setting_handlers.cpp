// The choice handlers' cross-parameter rules and the apply button, with the
// English interface.
#include "settingFixture.h"
#include "settingTestAccess.h"

#include "common/wekcommon.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

namespace {
const QString kMonoPdf = QStringLiteral("Color mode black and white - please scan in PDF format");
const QString kLegalFeeder = QStringLiteral("legal size please use the feeder to scan");
// Exact message-box text collected in boxes when the encrypted-PDF password breaks the rule; it is
// compared whole, so any change to the wording or to its prefix fails both the encryption test and
// the apply test.
const QString kPwdRuleBox = QStringLiteral(
    "warning:warn|Encrypt PDF password rules, passwords are uppercase and lowercase letters or numbers, with a "
    "length of 0-32");

// An Hb7-family device with the extended sizes up to legal; `multiScan`
// offers the feeder.
PanelSetup legalDevice(bool multiScan)
{
    // Only the name, connection info and lists differ from the default setup; listing the name in
    // devicesNew makes sizesNew the offered size list, so legal can be chosen, while the old list
    // has no legal at all.
    PanelSetup s;
    s.deviceName = QStringLiteral("Quelmar.HB7A");
    s.deviceInfo = QStringLiteral("net;Quelmar.HB7A;127.0.0.1");
    s.hb7 = QStringLiteral("Quelmar.HB7A%");
    // With an empty lq4 list the source combo has no feeder entry, which the second half of
    // LegalNeedsTheFeeder relies on to reach the fallback.
    s.lq4 = multiScan ? QStringLiteral("Quelmar.HB7A%") : QString();
    s.devicesNew = QStringLiteral("Quelmar.HB7A%");
    s.sizesOld = QStringLiteral("auto%a4%b5");
    s.sizesNew = QStringLiteral("auto%a4%b5%letter%legal%");
    return s;
}

// Captures what the application's file logger receives.
class LogCapture
{
public:
    // Drops any logger already registered under the same name first, because spdlog refuses to
    // register a second logger with a name in use; the new logger writes into text through a
    // thread-safe stream sink, and registering it makes the application's lookups by that name
    // find it.
    LogCapture()
    {
        spdlog::drop("file_logger");
        logger = std::make_shared<spdlog::logger>("file_logger",
                                                  std::make_shared<spdlog::sinks::ostream_sink_mt>(text));
        spdlog::register_logger(logger);
    }
    // Dropping the name again lets the next test register its own capture, and stops the registry
    // from holding a logger whose stream is about to go.
    ~LogCapture() { spdlog::drop("file_logger"); }
    std::string str()
    {
        // Flushing first makes sure every message already logged has reached the stream before it
        // is read.
        logger->flush();
        return text.str();
    }

private:
    // Declared before logger, so it is destroyed after the logger whose sink writes into it.
    std::ostringstream text;
    std::shared_ptr<spdlog::logger> logger;
};

// Returns an empty array when the file cannot be opened, so callers get no content instead of an
// error.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

using SettingRules = PanelTest;

// Each row chooses two entries in the given order; the correction happens whichever comes first,
// for jpeg and compact Pdf but not tiff, and only with monochrome.
TEST_F(SettingRules, BlackAndWhiteGoesIntoPdfWithOneMessage)
{
    const struct
    {
        const char *first;  // combo, entry
        const char *firstEntry;
        const char *then;
        const char *thenEntry;
        bool corrected;
    } cases[] = {
        {"comColorMode", "monochrome", "comFileFormat", "jpeg", true},
        {"comFileFormat", "jpeg", "comColorMode", "monochrome", true},
        {"comColorMode", "monochrome", "comFileFormat", "compact Pdf", true},
        {"comColorMode", "monochrome", "comFileFormat", "tiff", false},
        {"comColorMode", "grayscale", "comFileFormat", "jpeg", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.firstEntry) + " then " + c.thenEntry);
        // A new panel for each case, so the records and collected errors of one row do not leak
        // into the next.
        ASSERT_TRUE(makePanel());
        ASSERT_TRUE(choose(c.first, QString::fromLatin1(c.firstEntry)));
        ASSERT_TRUE(choose(c.then, QString::fromLatin1(c.thenEntry)));
        // A corrected case is checked in the scan record, the display record, the settings file
        // and the combo, and all four must agree on pdf.
        if (c.corrected) {
            EXPECT_EQ(errors, QStringList{kMonoPdf});
            EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("pdf"));
            EXPECT_EQ(displayRecord.FileFormat, QStringLiteral("pdf"));
            EXPECT_EQ(fileValue(QStringLiteral("FileFormat")), QStringLiteral("pdf"));
            EXPECT_EQ(combo("comFileFormat")->currentText(), QStringLiteral("pdf"));
        } else {
            EXPECT_TRUE(errors.isEmpty());
            // Uncorrected cases only need the format not to have been turned into pdf.
            EXPECT_NE(scanRecord.FileFormat, QStringLiteral("pdf"));
        }
    }
}

TEST_F(SettingRules, LegalNeedsTheFeeder)
{
    ASSERT_TRUE(makePanel(legalDevice(true)));
    ASSERT_EQ(comboItems("comOriginalSource"), (QStringList{"auto", "platen", "feeder"}));
    // Platen is chosen first, so picking legal afterwards must switch the source.
    ASSERT_TRUE(choose("comOriginalSource", QStringLiteral("platen")));
    ASSERT_TRUE(choose("comOriginalSize", QStringLiteral("legal")));
    EXPECT_EQ(errors, QStringList{kLegalFeeder});
    // The feeder exists on this device, so the source is corrected to it and saved, while the
    // legal size itself is kept.
    EXPECT_EQ(scanRecord.OriginalSource, QStringLiteral("feeder"));
    EXPECT_EQ(fileValue(QStringLiteral("OriginalSource")), QStringLiteral("feeder"));
    EXPECT_EQ(scanRecord.OriginalSize, QStringLiteral("legal"));

    // Back to the platen: the size becomes a4, silently.
    ASSERT_TRUE(choose("comOriginalSource", QStringLiteral("platen")));
    // Still one message: returning to the platen reverts the size to a4 without adding an error.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(scanRecord.OriginalSize, QStringLiteral("a4"));
    EXPECT_EQ(fileValue(QStringLiteral("OriginalSize")), QStringLiteral("a4"));
    EXPECT_EQ(combo("comOriginalSize")->currentText(), QStringLiteral("a4"));

    // Without a feeder entry the first source entry is selected.
    ASSERT_TRUE(makePanel(legalDevice(false)));
    ASSERT_TRUE(choose("comOriginalSource", QStringLiteral("platen")));
    ASSERT_TRUE(choose("comOriginalSize", QStringLiteral("legal")));
    EXPECT_EQ(errors, QStringList{kLegalFeeder});
    EXPECT_EQ(scanRecord.OriginalSource, QStringLiteral("auto"));
}

TEST_F(SettingRules, Resolution1200TurnsToSimplexFirst)
{
    PanelSetup setup;
    setup.dpi1200 = true;
    ASSERT_TRUE(makePanel(setup));
    ASSERT_TRUE(choose("comDuplexMode", QStringLiteral("duplex")));
    int resolutionWhenDuplexLeft = -1;
    // The slot runs when the manual-duplex signal fires and saves the resolution recorded at that
    // moment; 300 there shows duplex is left before 1200 is stored.
    QObject::connect(panel.get(), &setting::sigSetUiScanDoblueManual,
                     [&](bool, const QString &) { resolutionWhenDuplexLeft = scanRecord.Resolution; });
    // Clearing drops the signal emitted while duplex was chosen, so only what the resolution
    // change emits is counted.
    manualDuplex.clear();
    ASSERT_TRUE(choose("comResolution", QStringLiteral("1200")));
    // Entries read as flag|format; false means manual duplex ended, with the recorded format after
    // the bar.
    EXPECT_EQ(manualDuplex, QStringList{QStringLiteral("false|pdf")});
    EXPECT_EQ(resolutionWhenDuplexLeft, 300);
    EXPECT_EQ(scanRecord.DuplexMode, QStringLiteral("simplex"));
    EXPECT_EQ(fileValue(QStringLiteral("DuplexMode")), QStringLiteral("simplex"));
    EXPECT_EQ(scanRecord.Resolution, 1200);
    EXPECT_EQ(fileValue(QStringLiteral("Resolution")), QStringLiteral("1200"));
}

TEST_F(SettingRules, ManualDuplexRecordsSimplexAndRemembersTheChoice)
{
    PanelSetup setup;
    setup.deviceName = QStringLiteral("Quelmar.HB7M");
    setup.deviceInfo = QStringLiteral("net;Quelmar.HB7M;127.0.0.1");
    setup.hb7 = QStringLiteral("Quelmar.HB7M%");
    setup.devicesManual = QStringLiteral("Quelmar.HB7M%");
    setup.dpi1200 = true;
    setup.scanSettings = QStringLiteral("[kivScanSet]\nResolution=1200\nFileFormat=jpeg\n");
    ASSERT_TRUE(makePanel(setup));
    // init sets the global manual-duplex flag because the name is on the manual list.
    EXPECT_TRUE(wekCommon::getIsManualScanDouble());
    ASSERT_EQ(comboItems("comDuplexMode"), (QStringList{"simplex", "duplex(manual)"}));

    // Choosing manual duplex announces true|pdf, records simplex for the scan while the file
    // stores duplexManual, and forces pdf and 600 dpi over the recorded jpeg and 1200; the display
    // record holds the localized simplex text.
    ASSERT_TRUE(choose("comDuplexMode", QStringLiteral("duplex(manual)")));
    EXPECT_EQ(manualDuplex, QStringList{QStringLiteral("true|pdf")});
    EXPECT_EQ(scanRecord.DuplexMode, QStringLiteral("simplex"));
    EXPECT_EQ(displayRecord.DuplexMode, QStringLiteral("单面"));
    EXPECT_EQ(fileValue(QStringLiteral("DuplexMode")), QStringLiteral("duplexManual"));
    EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("pdf"));
    EXPECT_EQ(fileValue(QStringLiteral("FileFormat")), QStringLiteral("pdf"));
    EXPECT_EQ(scanRecord.Resolution, 600);
    EXPECT_EQ(fileValue(QStringLiteral("Resolution")), QStringLiteral("600"));

    // JPEG ends manual duplex before it is recorded.
    ASSERT_TRUE(choose("comFileFormat", QStringLiteral("jpeg")));
    EXPECT_EQ(manualDuplex.last(), QStringLiteral("false|jpeg"));
    EXPECT_EQ(fileValue(QStringLiteral("DuplexMode")), QStringLiteral("simplex"));
    EXPECT_EQ(combo("comDuplexMode")->currentText(), QStringLiteral("simplex"));
    EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("jpeg"));
}

TEST_F(SettingRules, ContinueScanIsOffOnR7700Models)
{
    const struct
    {
        const char *name;
        bool r7700;
    } cases[] = {{"Quelmar.R77", true}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PanelSetup setup;
        setup.deviceName = QString::fromLatin1(c.name);
        setup.r7700 = QStringLiteral("Quelmar.R77%");
        ASSERT_TRUE(makePanel(setup));
        // Choosing yes is tried on both; on a matching model the combo stays disabled, reads no,
        // and both records and the file hold the off value.
        ASSERT_TRUE(choose("comPlatenScan", QStringLiteral("yes")));
        EXPECT_EQ(combo("comPlatenScan")->isEnabled(), !c.r7700);
        EXPECT_EQ(combo("comPlatenScan")->currentText(), QLatin1String(c.r7700 ? "no" : "yes"));
        EXPECT_EQ(scanRecord.NextScanDialog, !c.r7700);
        EXPECT_EQ(displayRecord.NextScanDialog, !c.r7700);
        EXPECT_EQ(fileValue(QStringLiteral("NextScanDialog")), QLatin1String(c.r7700 ? "no" : "yes"));
    }
}

TEST_F(SettingRules, EncryptedPdfTakesTheFieldsPasswordOnlyByTheRule)
{
    ASSERT_TRUE(makePanel());
    auto *password = panel->findChild<QLineEdit *>(QStringLiteral("lePassWord"));
    const QByteArray before = scanSetBytes();
    // The hyphen puts this password outside the letters-and-digits rule.
    password->setText(QStringLiteral("abc-1"));
    ASSERT_TRUE(choose("comFileFormat", QStringLiteral("encrypt Pdf")));
    // A rule break shows one box, records plain pdf with no password, leaves the settings file
    // byte for byte as before and still shows encrypt Pdf in the combo.
    EXPECT_EQ(boxes, QStringList{kPwdRuleBox});
    EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("pdf"));
    EXPECT_TRUE(scanRecord.PdfPassword.isEmpty());
    EXPECT_EQ(scanSetBytes(), before);
    EXPECT_EQ(combo("comFileFormat")->currentText(), QStringLiteral("encrypt Pdf"));

    password->setText(QStringLiteral("Abc123"));
    // Passing through pdf first makes the next choice a real change, so the encrypt handler runs
    // again with the valid password.
    ASSERT_TRUE(choose("comFileFormat", QStringLiteral("pdf")));
    ASSERT_TRUE(choose("comFileFormat", QStringLiteral("encrypt Pdf")));
    EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("encrypt_pdf"));
    EXPECT_EQ(scanRecord.PdfPassword, QStringLiteral("Abc123"));
    EXPECT_EQ(displayRecord.PdfPassword, QStringLiteral("Abc123"));
    // Even with encryption accepted, the password lives only in the records and never in the
    // settings file.
    EXPECT_FALSE(scanSetBytes().contains("Abc123"));

    // Any non-encrypted format clears the password from both records.
    ASSERT_TRUE(choose("comFileFormat", QStringLiteral("tiff")));
    EXPECT_TRUE(scanRecord.PdfPassword.isEmpty());
    EXPECT_TRUE(displayRecord.PdfPassword.isEmpty());
}

using SettingApply = PanelTest;

TEST_F(SettingApply, PasswordRuleDecidesWhetherThePanelCloses)
{
    // Created before the panel so every log line from building and applying is captured.
    LogCapture log;
    ASSERT_TRUE(makePanel());
    auto *password = panel->findChild<QLineEdit *>(QStringLiteral("lePassWord"));
    auto *apply = panel->findChild<QPushButton *>(QStringLiteral("btnScanArgsSet"));
    password->setText(QStringLiteral("abc-1"));
    ASSERT_TRUE(choose("comFileFormat", QStringLiteral("encrypt Pdf")));
    panel->show();
    // Reset after the choice above so only what the apply clicks cause is counted.
    boxes.clear();
    settingsSent = 0;

    // Apply checks the rule again: one box, pdf with no password, the panel stays visible and
    // nothing is sent.
    apply->click();
    EXPECT_EQ(boxes, QStringList{kPwdRuleBox});
    EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("pdf"));
    EXPECT_TRUE(scanRecord.PdfPassword.isEmpty());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(settingsSent, 0);

    password->setText(QStringLiteral("Abc123"));
    const QByteArray before = scanSetBytes();
    apply->click();
    EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("encrypt_pdf"));
    EXPECT_EQ(displayRecord.FileFormat, QStringLiteral("encrypt_pdf"));
    EXPECT_EQ(scanRecord.PdfPassword, QStringLiteral("Abc123"));
    EXPECT_EQ(displayRecord.PdfPassword, QStringLiteral("Abc123"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(settingsSent, 1);
    // A successful encrypted apply leaves the settings file as read just before, and the password
    // shows up neither in the log nor in the config file.
    EXPECT_EQ(scanSetBytes(), before);
    EXPECT_EQ(log.str().find("Abc123"), std::string::npos);
    EXPECT_FALSE(fileBytes(cfgPath()).contains("Abc123"));

    // Any other format empties field and records.
    ASSERT_TRUE(choose("comFileFormat", QStringLiteral("searchable Pdf")));
    password->setText(QStringLiteral("Abc123"));
    apply->click();
    EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("ocr_pdf"));
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_TRUE(scanRecord.PdfPassword.isEmpty());
    EXPECT_TRUE(displayRecord.PdfPassword.isEmpty());
}

TEST_F(SettingApply, Hb7DeviceOnlyAnnouncesAndHides)
{
    ASSERT_TRUE(makePanel(legalDevice(false)));
    // Set directly, bypassing the handlers, to see whether apply touches the records.
    scanRecord.FileFormat = QStringLiteral("jpeg");
    scanRecord.PdfPassword = QStringLiteral("kept");
    panel->show();
    settingsSent = 0;
    panel->findChild<QPushButton *>(QStringLiteral("btnScanArgsSet"))->click();
    // For an Hb7-family device apply sends once and hides, leaving both hand-set values as they
    // were.
    EXPECT_EQ(settingsSent, 1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(scanRecord.FileFormat, QStringLiteral("jpeg"));
    EXPECT_EQ(scanRecord.PdfPassword, QStringLiteral("kept"));
}
