// Scan-set templates: saved from the protocol record with a help group,
// loaded back into both records from protocol or display words; file
// dialogs answered from a timer.
#include "bridgeTestAccess.h"
#include "mainwindowFixture.h"
#include "pagesFixture.h"
#include "protocolTestSupport.h"

#include "common/wekcommon.h"
#include "setting/setting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

namespace {

using Access = MainWindowBridgeTestAccess;

// Listed in alphabetical order, so it compares directly with QMap::keys(), which is sorted.
// PdfPassword is deliberately absent.
const QStringList kTemplateKeys = {
    QStringLiteral("ColorMode"),      QStringLiteral("Compression"),   QStringLiteral("CompressionRatio"),
    QStringLiteral("DuplexDir"),      QStringLiteral("DuplexMode"),    QStringLiteral("ExposureLevel"),
    QStringLiteral("ExposureMode"),   QStringLiteral("FileFormat"),    QStringLiteral("FileName"),
    QStringLiteral("Impermeability"), QStringLiteral("NextScanDialog"), QStringLiteral("OriginalMedium"),
    QStringLiteral("OriginalSize"),   QStringLiteral("OriginalSource"), QStringLiteral("PagesPerFile"),
    QStringLiteral("Resolution"),     QStringLiteral("Rotation"),      QStringLiteral("SpecialMode"),
};

// The eighteen template fields, compared as text.
QStringList templateFields(const KivScannerParam &r)
{
    // Same order as kTemplateKeys, so the list lines up with QMap::values() of the saved group.
    // The switches are written as the "yes"/"no" words the file holds, and the numbers as decimal
    // text.
    return {r.ColorMode,
            r.Compression,
            r.CompressionRatio,
            r.DuplexDir,
            r.DuplexMode,
            QString::number(r.ExposureLevel),
            r.ExposureMode,
            r.FileFormat,
            r.FileName,
            r.Impermeability ? QStringLiteral("yes") : QStringLiteral("no"),
            r.NextScanDialog ? QStringLiteral("yes") : QStringLiteral("no"),
            r.OriginalMedium,
            r.OriginalSize,
            r.OriginalSource,
            QString::number(r.PagesPerFile),
            QString::number(r.Resolution),
            r.Rotation,
            r.SpecialMode};
}

// Every field away from the defaults; `flip` turns both switches round.
void fillRecord(KivScannerParam &r, bool flip)
{
    r.ColorMode = QStringLiteral("fullcolor");
    r.Compression = QStringLiteral("jpeg");
    r.CompressionRatio = QStringLiteral("high");
    r.DuplexDir = QStringLiteral("tablet");
    r.DuplexMode = QStringLiteral("duplex");
    r.ExposureLevel = 4;
    r.ExposureMode = QStringLiteral("photo");
    // The format decides the password's fate on load: encrypt_pdf keeps the session's password,
    // jpeg empties it.
    r.FileFormat = flip ? QStringLiteral("jpeg") : QStringLiteral("encrypt_pdf");
    r.FileName = QStringLiteral("Contract");
    r.Impermeability = !flip;
    r.NextScanDialog = flip;
    r.OriginalMedium = QStringLiteral("Hou1");
    r.OriginalSize = QStringLiteral("a5");
    r.OriginalSource = QStringLiteral("feeder");
    r.PagesPerFile = 7;
    r.Resolution = 600;
    r.Rotation = QStringLiteral("rot_90");
    r.SpecialMode = QStringLiteral("blank_page_skip");
    // Set only so the tests can check that it never reaches the saved file.
    r.PdfPassword = QStringLiteral("Secret12");
}

QMap<QString, QString> groupOf(const QString &path, const QString &group)
{
    // Reads one group as strings. A missing file or group gives an empty map.
    QSettings file(path, QSettings::IniFormat);
    // UTF-8 so the Chinese help texts compare equal to the literals.
    file.setIniCodec("UTF-8");
    file.beginGroup(group);
    QMap<QString, QString> values;
    for (const QString &key : file.childKeys())
        values[key] = file.value(key).toString();
    return values;
}

void writeText(const QString &path, const QByteArray &utf8)
{
    QFile file(path);
    // An ASSERT in this void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(utf8);
}

class Templates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device offers encrypted PDF, which the templates ask for (its
        // name is not known here, so it counts as a colour model). A device
        // an earlier test of this process reached may have left its name.
        formatsBefore = wekCommon::getOriFileFormatColor();
        nameBefore = wekCommon::getDeviceName();
        // '%'-separated list with a trailing '%'; it must contain encrypt_pdf for the panel to
        // offer encrypted PDF.
        wekCommon::setOriFileFormatColor(QStringLiteral("pdf%tiff%jpeg%encrypt_pdf%"));
        wekCommon::setDeviceName(QString());
        WindowSetup setup;
        setup.deviceInfo = QStringLiteral("net;Quelmar.M1.AB;127.0.0.1");
        setup.configText = QStringLiteral("[Devices]\ndeviceType=AUTOFIND\n[Test]\nIsTestModel=Yes\n");
        bool ok = false;
        window = maker.make(setup, &ok);
        ASSERT_TRUE(ok);
        // Question boxes are answered "yes", which lets a save overwrite an existing file after
        // the "already exists" question.
        boxes.pressYes = true;
    }

    void TearDown() override
    {
        wekCommon::setOriFileFormatColor(formatsBefore);
        wekCommon::setDeviceName(nameBefore);
    }

    KivScannerParam &record() { return *Access::scanParam(*window); }
    // The user's encrypted-PDF choice in the panel, with the session's password.
    void panelAsksForEncryptedPdf(const QString &password)
    {
        setting *panel = setting::getInstanceEx();
        // The password is typed before the format is picked. The ASSERT confirms the panel turned
        // "encrypt Pdf" into "encrypt_pdf" in the record.
        panel->findChild<QLineEdit *>(QStringLiteral("lePassWord"))->setText(password);
        auto *formats = panel->findChild<QComboBox *>(QStringLiteral("comFileFormat"));
        formats->setCurrentIndex(formats->findText(QStringLiteral("encrypt Pdf")));
        ASSERT_EQ(record().FileFormat, QStringLiteral("encrypt_pdf"));
    }
    KivScannerParam &display() { return *Access::scanParamCh(*window); }
    // Files live in the temporary folder and vanish with it.
    QString path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }

    // Saving is refused until the panel has reported once; BeforeThePanelReportedOnlyTheBox shows
    // the refusal.
    void panelReports()
    {
        emit setting::getInstanceEx()->sendScanSetting(&record(), &display());
        ASSERT_TRUE(Access::scanSetReceived(*window));
    }
    // Clicks a toolbar button and answers its file dialog with `answer`
    // (empty: cancel).
    bool click(const char *button, const QString &answer, std::function<void()> afterAccept = {})
    {
        FileDialogAnswer dialog(answer);
        dialog.afterAccept = std::move(afterAccept);
        window->findChild<QAbstractButton *>(QString::fromLatin1(button))->click();
        return dialog.answered;
    }
    bool save(const QString &answer) { return click("btnSaveCfg", answer); }
    bool load(const QString &answer, std::function<void()> afterAccept = {})
    {
        return click("btnOpenCfg", answer, std::move(afterAccept));
    }

    WindowMaker maker;
    BoxAnswerer boxes;
    std::unique_ptr<MainWindow> window;
    // Temporary folder that holds every template file of a test.
    QTemporaryDir folder;
    QString formatsBefore;
    QString nameBefore;
};

} // namespace

// Without a report there is only a message box and no dialog. No file is written, with or without
// the suffix.
TEST_F(Templates, BeforeThePanelReportedOnlyTheBox)
{
    EXPECT_FALSE(save(path("tpl")));
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("message|please set param in the parameter set ui")});
    EXPECT_FALSE(QFile::exists(path("tpl.ini")));
    EXPECT_FALSE(QFile::exists(path("tpl")));
}

TEST_F(Templates, SavedKeysLoadBackInBothSwitchStates)
{
    // One report unlocks saving for both rounds.
    panelReports();
    const QString file = path("tpl.ini");
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "switches flipped" : "switches as saved first");
        fillRecord(record(), flip);
        const QStringList saved = templateFields(record());
        boxes.seen.clear();
        // A name without a suffix is saved with ".ini" added, as tpl.ini.
        ASSERT_TRUE(save(path("tpl")));
        // The tip naming the saved path is the last box shown.
        EXPECT_EQ(boxes.seen.value(boxes.seen.size() - 1),
                  QStringLiteral("tip|scanconfig fileSave in---> ") + file);

        const QMap<QString, QString> keys = groupOf(file, QStringLiteral("kivScanSet"));
        EXPECT_EQ(keys.keys(), kTemplateKeys);
        EXPECT_EQ(keys.values(), saved);
        // The password never reaches the file.
        QFile bytes(file);
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        EXPECT_FALSE(bytes.readAll().contains("Secret12"));

        const QMap<QString, QString> infos = groupOf(file, QStringLiteral("infos"));
        // 20 entries, among them info, the help text for ColorMode, a "0" for PagesPerFile and an
        // empty PdfPassword.
        EXPECT_EQ(infos.size(), 20);
        EXPECT_EQ(infos.value(QStringLiteral("info")), QStringLiteral("如需修改---支持如下值"));
        EXPECT_EQ(infos.value(QStringLiteral("ColorMode")),
                  QStringLiteral("色彩模式-->自动 彩色 灰度 黑白--auto fullcolor grayscale monochrome"));
        EXPECT_EQ(infos.value(QStringLiteral("PagesPerFile")), QStringLiteral("0"));
        EXPECT_TRUE(infos.contains(QStringLiteral("PdfPassword")));
        EXPECT_TRUE(infos.value(QStringLiteral("PdfPassword")).isEmpty());

        // Another record, then the template back; the session's password
        // was typed in the panel.
        setting::getInstanceEx()->findChild<QLineEdit *>(QStringLiteral("lePassWord"))->setText(QStringLiteral("Kept1"));
        KivScannerParam other;
        other.Resolution = 100;
        other.PdfPassword = QStringLiteral("Kept1");
        record() = other;
        ASSERT_TRUE(load(file));
        EXPECT_EQ(templateFields(record()), saved);
        // Not in the template: the password stays what it was, as long as
        // the format asks for one.
        EXPECT_EQ(record().PdfPassword, flip ? QString() : QStringLiteral("Kept1"));
        // Loading also fills the display record, with words such as "彩色" for fullcolor and "送稿器"
        // for feeder.
        EXPECT_EQ(display().ColorMode, QStringLiteral("彩色"));
        EXPECT_EQ(display().OriginalSource, QStringLiteral("送稿器"));
        EXPECT_EQ(display().Resolution, 600);
        EXPECT_EQ(display().Impermeability, !flip);
    }
}

// A hand-written file mixes display words (ColorMode, OriginalSource) with protocol words
// (DuplexMode). Each record gets its own form of every word, and a PdfPassword in the file is
// taken because the format is encrypt_pdf.
TEST_F(Templates, DisplayWordsAndMissingKeys)
{
    panelAsksForEncryptedPdf(QString());
    fillRecord(record(), false);
    record().NextScanDialog = true;
    record().Impermeability = false;
    const QString file = path("hand.ini");
    writeText(file, "[kivScanSet]\nColorMode=彩色\nOriginalSource=送稿器\nDuplexMode=simplex\n"
                    "FileName=no\nPdfPassword=Pw1\nExposureLevel=2\n");
    ASSERT_TRUE(load(file));
    EXPECT_EQ(record().ColorMode, QStringLiteral("fullcolor"));
    EXPECT_EQ(display().ColorMode, QStringLiteral("彩色"));
    EXPECT_EQ(record().OriginalSource, QStringLiteral("feeder"));
    EXPECT_EQ(display().OriginalSource, QStringLiteral("送稿器"));
    EXPECT_EQ(record().DuplexMode, QStringLiteral("simplex"));
    EXPECT_EQ(display().DuplexMode, QStringLiteral("单面"));
    // A file-name prefix that happens to be a switch word stays as it is.
    EXPECT_EQ(record().FileName, QStringLiteral("no"));
    EXPECT_EQ(record().PdfPassword, QStringLiteral("Pw1"));
    EXPECT_EQ(record().ExposureLevel, 2);
    // Absent: texts and numbers keep their values, the switches take theirs.
    EXPECT_EQ(record().Resolution, 600);
    EXPECT_EQ(record().Compression, QStringLiteral("jpeg"));
    EXPECT_TRUE(record().Impermeability);
    EXPECT_FALSE(record().NextScanDialog);
    // A successful load shows no box.
    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Templates, SuffixAndReplacedContent)
{
    panelReports();
    // The suffix check is case-sensitive: "Upper.INI" is saved as "Upper.INI.ini".
    ASSERT_TRUE(save(path("Upper.INI")));
    EXPECT_TRUE(QFile::exists(path("Upper.INI.ini")));

    const QString old = path("old.ini");
    writeText(old, "[extra]\nkey=1\n[kivScanSet]\nColorMode=x\nPdfPassword=Old1\n");
    // Overwriting rewrites the whole file: the extra group and the old password are gone,
    // ColorMode comes from the record, and exactly one "already exists" question was asked.
    ASSERT_TRUE(save(old));
    EXPECT_TRUE(groupOf(old, QStringLiteral("extra")).isEmpty());
    EXPECT_FALSE(groupOf(old, QStringLiteral("kivScanSet")).contains(QStringLiteral("PdfPassword")));
    EXPECT_EQ(groupOf(old, QStringLiteral("kivScanSet")).value(QStringLiteral("ColorMode")), record().ColorMode);
    EXPECT_TRUE(boxes.seen.filter(QStringLiteral("already exists")).size() == 1) << boxes.seen.join('\n').toStdString();
}

TEST_F(Templates, FailuresEndInABoxAndChangeNothing)
{
    panelReports();
    fillRecord(record(), false);
    const QStringList before = templateFields(record());
    const QStringList beforeDisplay = templateFields(display());

    // Cancelling the save dialog gives the "do Not Save Options" tip.
    save(QString());
    // A folder that cannot be made: its place is taken by a file.
    writeText(path("taken"), "file");
    const QString noFolder = path("taken/tpl");
    // The dialog was answered, so the call returns true, yet creating the file fails and no .ini
    // appears.
    ASSERT_TRUE(save(noFolder));
    EXPECT_FALSE(QFile::exists(noFolder + QStringLiteral(".ini")));

    load(QString());
    const QString vanishing = path("gone.ini");
    writeText(vanishing, "[kivScanSet]\nColorMode=grayscale\n");
    // The file is removed between the dialog's answer and the read, so opening it fails.
    ASSERT_TRUE(load(vanishing, [&] { QFile::remove(vanishing); }));

    // One tip per failure, in this order.
    EXPECT_EQ(boxes.seen, (QStringList{QStringLiteral("tip|do Not Save Options"),
                                       QStringLiteral("tip|create  ") + noFolder + QStringLiteral(".ini file fail"),
                                       QStringLiteral("tip|open config file fail"),
                                       QStringLiteral("tip|open ") + vanishing + QStringLiteral(" file fail")}));
    // No failure touched either record.
    EXPECT_EQ(templateFields(record()), before);
    EXPECT_EQ(templateFields(display()), beforeDisplay);
}
