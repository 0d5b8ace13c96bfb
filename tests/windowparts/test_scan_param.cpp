// The scan-parameter record and the scan-settings file.
#include "kivScannerParam.h"
#include "kivmfpprotocol.h"
#include "protocol/appconfig.h"
#include "scanSetFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>

namespace {

template <typename R, typename T>
std::ptrdiff_t offsetIn(const R &record, const T &field)
{
    return reinterpret_cast<const char *>(&field) - reinterpret_cast<const char *>(&record);
}

#define SAME_PLACE(field) EXPECT_EQ(offsetIn(mine, mine.field), offsetIn(library, library.field)) << #field

KivScannerParam readFile(const QByteArray &content)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
    AppConfig config(path);
    config.iniConfInit(true, false);
    KivScannerParam record;
    readScanSetFile(config, record);
    return record;
}

} // namespace

// The controller copies the record into the library's request field by
// field: both keep the same order and widths.
TEST(ScanParam, RecordHasTheShapeOfTheScanStartRequest)
{
    const KivScannerParam mine;
    const KivMfpScanStartParam library(QStringLiteral("{}"));
    EXPECT_EQ(sizeof(KivScannerParam), sizeof(KivMfpScanStartParam));
    SAME_PLACE(ClientVersion);
    SAME_PLACE(Resolution);
    SAME_PLACE(ExposureLevel);
    SAME_PLACE(PdfPassword);
    SAME_PLACE(PagesPerFile);
    SAME_PLACE(NextScanDialog);
    SAME_PLACE(FileName);
    SAME_PLACE(bReserved1);
    SAME_PLACE(Impermeability);
    SAME_PLACE(OriginalMedium);
    SAME_PLACE(strReserved4);
    SAME_PLACE(iReserved);
}

TEST(ScanParam, NewRecordIsEmpty)
{
    const KivScannerParam record;
    EXPECT_TRUE(record.ClientVersion.isEmpty());
    EXPECT_TRUE(record.ColorMode.isEmpty());
    EXPECT_EQ(record.Resolution, 0);
    EXPECT_EQ(record.PagesPerFile, 0);
    EXPECT_FALSE(record.NextScanDialog);
    EXPECT_FALSE(record.Impermeability);
    pScannerParam pointer = nullptr;
    EXPECT_EQ(pointer, nullptr);
}

TEST(ScanParam, FileWithoutTheGroupGivesTheDefaults)
{
    const KivScannerParam r = readFile("[other]\nResolution=600\n");
    EXPECT_EQ(r.ColorMode, QStringLiteral("auto"));
    EXPECT_EQ(r.OriginalSource, QStringLiteral("auto"));
    EXPECT_EQ(r.OriginalSize, QStringLiteral("auto"));
    EXPECT_EQ(r.Resolution, 300);
    EXPECT_EQ(r.DuplexMode, QStringLiteral("simplex"));
    EXPECT_EQ(r.FileFormat, QStringLiteral("pdf"));
    EXPECT_EQ(r.ExposureMode, QStringLiteral("text"));
    EXPECT_EQ(r.ExposureLevel, 0);
    EXPECT_EQ(r.FileName, QStringLiteral("Image"));
    EXPECT_EQ(r.Compression, QStringLiteral("none"));
    EXPECT_EQ(r.CompressionRatio, QStringLiteral("low"));
    EXPECT_EQ(r.Rotation, QStringLiteral("rot_off"));
    EXPECT_EQ(r.DuplexDir, QStringLiteral("book"));
    EXPECT_EQ(r.SpecialMode, QStringLiteral("none"));
    EXPECT_TRUE(r.PdfPassword.isEmpty());
    EXPECT_TRUE(r.Impermeability);
    EXPECT_EQ(r.OriginalMedium, QStringLiteral("Normal1"));
    EXPECT_EQ(r.PagesPerFile, 0);
    EXPECT_FALSE(r.NextScanDialog);
}

TEST(ScanParam, SwitchesAreOnOnlyForLowerCaseYes)
{
    const struct
    {
        const char *text;
        bool on;
    } cases[] = {{"yes", true}, {"Yes", false}, {"YES", false}, {"no", false}, {"", false}};
    for (const auto &c : cases) {
        const QByteArray file = QByteArray("[kivScanSet]\nImpermeability=") + c.text + "\nNextScanDialog=" + c.text + "\n";
        const KivScannerParam r = readFile(file);
        EXPECT_EQ(r.Impermeability, c.on) << c.text;
        EXPECT_EQ(r.NextScanDialog, c.on) << c.text;
    }
}

TEST(ScanParam, DisplayRecordTranslatesWordsAndKeepsTheRest)
{
    const KivScannerParam en =
        readFile("[kivScanSet]\nColorMode=fullcolor\nOriginalSource=platen\nFileName=Invoice\n"
                 "PdfPassword=abc123\nResolution=600\nDuplexMode=duplexManual\n");
    KivScannerParam ch;
    makeDisplayRecord(en, ch);
    EXPECT_EQ(ch.ColorMode, QStringLiteral("彩色"));
    EXPECT_EQ(ch.OriginalSource, QStringLiteral("玻璃台"));
    EXPECT_EQ(ch.DuplexMode, QStringLiteral("双面(手动)"));
    EXPECT_EQ(ch.FileName, QStringLiteral("Invoice"));
    EXPECT_EQ(ch.PdfPassword, QStringLiteral("abc123"));
    EXPECT_EQ(ch.Resolution, 600);
    EXPECT_TRUE(ch.Impermeability);
    EXPECT_EQ(en.ColorMode, QStringLiteral("fullcolor"));
}
