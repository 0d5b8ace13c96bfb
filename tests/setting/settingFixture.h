#ifndef SETTINGFIXTURE_H
#define SETTINGFIXTURE_H

// A settings panel of its own over ini files in a temporary folder, with the
// process-wide state set for one device, every box recorded instead of
// shown and every signal the main window would receive recorded.
#include "common/messagePresenter.h"
#include "kivScannerParam.h"
#include "setting/setting.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class recordingPresenter : public messagePresenter
{
public:
    explicit recordingPresenter(QStringList *log) : boxes(log) {}
    void warning(QWidget *, const QString &title, const QString &text) override
    {
        *boxes << QStringLiteral("warning:%1|%2").arg(title, text);
    }
    void information(QWidget *, const QString &title, const QString &text) override
    {
        *boxes << QStringLiteral("information:%1|%2").arg(title, text);
    }

private:
    QStringList *boxes;
};

// The device and the configuration lists the panel reads.
struct PanelSetup
{
    QString language = QStringLiteral("english");
    QString deviceInfo = QStringLiteral("net;Quelmar.M1;127.0.0.1");
    QString deviceName = QStringLiteral("Quelmar.M1");
    QString modelType;
    QString hb7;
    QString r7700;
    QString wz;
    QString lq4;
    QString r7700UsbMulti;
    QString fileFormats = QStringLiteral("pdf%tiff%jpeg%encrypt_pdf%compact_pdf%ocr_pdf%");
    QString fileFormatsColour;
    QString colourDevices = QStringLiteral("Quelmar.C3A%");
    QString sizesOld = QStringLiteral("auto%a4%b5%");
    QString sizesNew;
    QString sizesNewDuplex;
    QString sizesNewBase;
    QString devicesNew;
    QString devicesDuplex;
    QString devicesBase;
    QString devicesManual;
    QString usbsNew;
    QString usbsDuplex;
    QString usbsBase;
    QString usbsManual;
    bool dpi1200 = false;
    bool showAllDevices = false;
    // Contents of kivScanSetDefault.ini; null: no file.
    QString scanSettings = QStringLiteral("[kivScanSet]\nColorMode=auto\n");
    // Contents of kivScanConfig.ini; null: no file.
    QString config = QStringLiteral("[Log]\nLogManage=Yes\n");
    // The output folder the first init hands the panel; empty: the test's folder.
    QString outputFolder;
};

class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Publishes the setup, reads the scan-settings file into the two records
    // as the main window does, builds the panel, hands it the records, runs
    // its first init and only then connects the recorders (as the main
    // window wires it).
    bool makePanel(const PanelSetup &setup = PanelSetup());
    static void publish(const PanelSetup &setup);

    QComboBox *combo(const char *name) const;
    // Selects the entry with this text; false when the combo has none.
    bool choose(const char *comboName, const QString &text) const;
    QStringList comboItems(const char *name) const;

    QString scanSetPath() const;
    QString cfgPath() const;
    QByteArray scanSetBytes() const;
    // A key of [kivScanSet]; "<absent>" when it is not there.
    QString fileValue(const QString &key) const;
    QStringList fileKeys() const;
    // The main window's reader, run on the file now.
    KivScannerParam readBack() const;

    QTemporaryDir dir;
    KivScannerParam scanRecord;
    KivScannerParam displayRecord;
    std::unique_ptr<setting> panel;
    QStringList boxes;
    QStringList errors;               // sigSendSetErrMsg
    QStringList manualDuplex;         // sigSetUiScanDoblueManual as "true|pdf"
    int settingsSent = 0;             // sendScanSetting
    // The system-tab signals in order: "settings", "name:<prefix>|<date>|<time>|<number>",
    // "test:<on>", "push:<on>", "idscan:<on>", "scanbutton:<on>".
    QStringList events;
};

// A key of the main configuration file; "<absent>" when it is not there.
QString configValue(const QString &path, const QString &group, const QString &key);

#endif // SETTINGFIXTURE_H
