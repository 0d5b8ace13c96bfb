// The choices of the Hb7-family devices: fewer values, which differ between
// R7700 models, Wz-mode, multi-scan, extended-size and manual-duplex
// devices. A record value such a device cannot take is replaced at once by a
// supported one, in both records and in the scan-settings file.
#include "setting.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "settingChoices.h"
#include "ui_setting.h"

#include <QRegularExpression>
#include <QSignalBlocker>

namespace {
// Protocol words as they appear in the tables and records.
const char kAuto[] = "auto";
const char kPlaten[] = "platen";
const char kFeeder[] = "feeder";
const char kSimplex[] = "simplex";
const char kPdf[] = "pdf";
constexpr int kDpi300 = 300;
constexpr int kDpi600 = 600;
constexpr int kDpi1200 = 1200;
// Paper-size kinds whose extended list is appended to the old one.
constexpr int kFirstExtendedKind = 1;
constexpr int kLastExtendedKind = 20;
// Kind 2 adds the duplex choice and uses the duplex size list. Kind 4 uses the base size list.
// Kind 21 lies outside 1..20, so it adds manual duplex but gets only the basic sizes.
constexpr int kDuplexKind = 2;
constexpr int kBaseKind = 4;
constexpr int kManualDuplexKind = 21;
// The extended lists repeat the old list's first three sizes.
constexpr int kFirstExtendedPosition = 3;
// An extended list of at most this many entries stands for kShortListSizes.
constexpr int kShortExtendedList = 2;
// The sizes a device takes, entries split at ";" and "%".
const char kWzSizes[] = "auto;a4;b5;a5;a5_r;invoice;invoice_r";
const char kBasicSizes[] = "auto;a4;b5";
// Sizes a device is taken to accept when its extended list is too short.
const char kShortListSizes[] = "auto%a4%b5%letter%legal%";

QString word(const char *text)
{
    return QString::fromLatin1(text);
}
} // namespace

void setting::setIsHB7(bool bIs)
{
    bIsHB7 = bIs;
}

bool setting::getIsHB7() const
{
    return bIsHB7;
}

// A record text the table does not offer becomes `fallback` (exact
// comparison: a value that only resembles an offered one is replaced too).
bool setting::keepOffered(const QMap<QString, int> &table, QString KivScannerParam::*field, const QString &fallback,
                          const QString &key)
{
    // An offered value is left unchanged and returns true. A false result tells the caller that
    // both records and the file now hold the fallback.
    if (table.contains(pScanParamEn->*field))
        return true;
    KIV_LOG_INFO("hb7 device: {} {} becomes {}", key, pScanParamEn->*field, fallback);
    recordText(field, fallback);
    saveScanSetUiParamStr(key, fallback);
    return false;
}

void setting::fillHb7Sizes(int sizeKind)
{
    // The blocker keeps the size handler from running while the combo is emptied and refilled.
    const QSignalBlocker blocker(ui->comOriginalSize);
    ui->comOriginalSize->clear();
    mapOriginalSize.clear();

    // The old list's entry 0 is skipped because auto is added first under its translated caption.
    // Each other entry is shown as its own word; empty entries and duplicates are not added.
    const QStringList oldSizes = wekCommon::getOriSizeTypeOld().split(QLatin1Char('%'));
    addChoice(ui->comOriginalSize, mapOriginalSize, word(kAuto), stLanShow.strAuto);
    for (int p = 1; p < oldSizes.size(); ++p) {
        if (!oldSizes.at(p).isEmpty())
            addChoice(ui->comOriginalSize, mapOriginalSize, oldSizes.at(p), oldSizes.at(p));
    }

    // The sizes the device takes: a recorded one stays when this text lists it.
    QString takes = QLatin1String(kWzSizes);
    if (bIsWzMode) {
        addChoice(ui->comOriginalSize, mapOriginalSize, QStringLiteral("a5"), QStringLiteral("a5"));
    } else if (sizeKind < kFirstExtendedKind || sizeKind > kLastExtendedKind) {
        takes = QLatin1String(kBasicSizes);
    } else {
        takes = wekCommon::getOriSizeTypeNew();
        if (sizeKind == kDuplexKind)
            takes = wekCommon::getOriSizeTypeNewDuplex();
        else if (sizeKind == kBaseKind)
            takes = wekCommon::getOriSizeTypeNewBae();
        const QStringList sizes = takes.split(QLatin1Char('%'));
        // Example: "auto%a4" splits into two entries, so kShortListSizes stands in for it. The
        // loop starts at position 3, so such a list adds no items.
        if (sizes.size() <= kShortExtendedList)
            takes = QLatin1String(kShortListSizes);
        for (int p = kFirstExtendedPosition; p < sizes.size(); ++p) {
            if (!sizes.at(p).isEmpty())
                addChoice(ui->comOriginalSize, mapOriginalSize, sizes.at(p), sizes.at(p));
        }
    }

    // A size the device takes but no list offers is offered as well, so the
    // panel shows the size the scan uses.
    const QString recorded = pScanParamEn->OriginalSize;
    // The list is split at either ";" or "%", which covers both text forms. A recorded size is
    // added only when the list names it; otherwise the check after this fill resets it to auto.
    if (!recorded.isEmpty() && takes.split(QRegularExpression(QStringLiteral("[;%]"))).contains(recorded))
        addChoice(ui->comOriginalSize, mapOriginalSize, recorded, recorded);
}

void setting::initHB7SetUiShowEn()
{
    // Wz mode is cleared until the source step works it out again.
    bIsWzMode = false;
    clearAllMaps();
    ui->laPdfPassWord->hide();
    ui->lePassWord->hide();
    ui->comPlatenScan->setEnabled(false);
    ui->labelShowText->clear();

    {
        // Each combo is refilled under a blocker so no handler runs mid-fill. The recorded value
        // is then checked with keepOffered instead.
        const QSignalBlocker blocker(ui->comColorMode);
        ui->comColorMode->clear();
        addChoice(ui->comColorMode, mapColorMode, word(kAuto), stLanShow.strAuto);
        addChoice(ui->comColorMode, mapColorMode, QStringLiteral("fullcolor"), stLanShow.strFullColor);
        addChoice(ui->comColorMode, mapColorMode, QStringLiteral("grayscale"), stLanShow.strGrayscale);
    }
    if (!keepOffered(mapColorMode, &KivScannerParam::ColorMode, word(kAuto), QStringLiteral("ColorMode")))
        emit sendScanSetting(pScanParamEn, pScanParamCh);

    const QString name = wekCommon::getDeviceName();
    int sizeKind = -1;
    {
        const QSignalBlocker blocker(ui->comOriginalSource);
        ui->comOriginalSource->clear();
        addChoice(ui->comOriginalSource, mapOriginalSource, word(kAuto), stLanShow.strAuto);
        addChoice(ui->comOriginalSource, mapOriginalSource, word(kPlaten), stLanShow.strPlaten);
        // Wz mode and the size kind are found here and used by the later duplex, format and size
        // steps.
        bIsWzMode = checkIsWZModeScan();
        sizeKind = checkIsOriSizeNew();
        const bool multiScan = checkIsMultiScan(name);
        KIV_LOG_INFO("hb7 device {} wz {} size kind {} multi scan {}", name, bIsWzMode, sizeKind, multiScan);
        QString fallback = word(kAuto);
        // Multi-scan Wz devices offer only platen and feeder. Auto is gone, so a recorded auto
        // falls back to platen.
        if (multiScan && bIsWzMode) {
            ui->comOriginalSource->clear();
            mapOriginalSource.clear();
            addChoice(ui->comOriginalSource, mapOriginalSource, word(kPlaten), stLanShow.strPlaten);
            addChoice(ui->comOriginalSource, mapOriginalSource, word(kFeeder), stLanShow.strFeeder);
            fallback = word(kPlaten);
        } else if (multiScan) {
            addChoice(ui->comOriginalSource, mapOriginalSource, word(kFeeder), stLanShow.strFeeder);
        }
        if (!keepOffered(mapOriginalSource, &KivScannerParam::OriginalSource, fallback,
                         QStringLiteral("OriginalSource")))
            emit sendScanSetting(pScanParamEn, pScanParamCh);
    }

    {
        const QSignalBlocker blocker(ui->comDuplexMode);
        ui->comDuplexMode->clear();
        addChoice(ui->comDuplexMode, mapDuplexMode, word(kSimplex), stLanShow.strSimplex);
        if (sizeKind == kDuplexKind)
            addChoice(ui->comDuplexMode, mapDuplexMode, QStringLiteral("duplex"), stLanShow.strDuplex);
        else if (sizeKind == kManualDuplexKind)
            addChoice(ui->comDuplexMode, mapDuplexMode, IS_DUPLEX_MANUAL, stLanShow.strDuplexManual);
    }
    // The result is ignored, so a replaced duplex mode is recorded and saved but sends no
    // sendScanSetting by itself.
    keepOffered(mapDuplexMode, &KivScannerParam::DuplexMode, word(kSimplex), QStringLiteral("DuplexMode"));

    {
        const QSignalBlocker blocker(ui->comResolution);
        ui->comResolution->clear();
        mapResolution.clear();
        addChoice(ui->comResolution, mapResolution, kDpi300, QString::number(kDpi300));
        addChoice(ui->comResolution, mapResolution, kDpi600, QString::number(kDpi600));
        if (wekCommon::getIsSuportDpi1200())
            addChoice(ui->comResolution, mapResolution, kDpi1200, QString::number(kDpi1200));
        // Resolution keys are numbers, so keepOffered, which compares texts, cannot be used here.
        if (!mapResolution.contains(pScanParamEn->Resolution)) {
            KIV_LOG_INFO("hb7 device: Resolution {} becomes {}", pScanParamEn->Resolution, kDpi300);
            pScanParamEn->Resolution = kDpi300;
            pScanParamCh->Resolution = kDpi300;
            saveScanSetUiParamStr(QStringLiteral("Resolution"), QString::number(kDpi300));
            emit sendScanSetting(pScanParamEn, pScanParamCh);
        }
    }

    {
        const QSignalBlocker blocker(ui->comFileFormat);
        ui->comFileFormat->clear();
        mapFileFormat.clear();
        // R7700 models keep the platen-scan choice disabled, as set above, and are not offered
        // tiff.
        const bool r7700 = wekCommon::checkIsRightDevice(wekCommon::getR7700(), name);
        if (!r7700)
            ui->comPlatenScan->setEnabled(true);
        addChoice(ui->comFileFormat, mapFileFormat, word(kPdf), word(kPdf));
        addChoice(ui->comFileFormat, mapFileFormat, QStringLiteral("jpeg"), QStringLiteral("jpeg"));
        if (!r7700 && !bIsWzMode)
            addChoice(ui->comFileFormat, mapFileFormat, QStringLiteral("tiff"), QStringLiteral("tif"));
        if (!keepOffered(mapFileFormat, &KivScannerParam::FileFormat, word(kPdf), QStringLiteral("FileFormat")))
            emit sendScanSetting(pScanParamEn, pScanParamCh);
    }

    {
        const QSignalBlocker blocker(ui->comExposureMode);
        ui->comExposureMode->clear();
        mapExposureMode.clear();
        addChoice(ui->comExposureMode, mapExposureMode, QStringLiteral("text"), stLanShow.strText);
        if (!keepOffered(mapExposureMode, &KivScannerParam::ExposureMode, QStringLiteral("text"),
                         QStringLiteral("ExposureMode")))
            emit sendScanSetting(pScanParamEn, pScanParamCh);
    }

    // The sizes are filled only once the Wz mode and size kind are known.
    fillHb7Sizes(sizeKind);
    if (!keepOffered(mapOriginalSize, &KivScannerParam::OriginalSize, word(kAuto), QStringLiteral("OriginalSize")))
        emit sendScanSetting(pScanParamEn, pScanParamCh);

    fillFormTables();

    {
        const QSignalBlocker blocker(ui->comSpecialMode);
        ui->comSpecialMode->clear();
        mapSpecialMode.clear();
        addChoice(ui->comSpecialMode, mapSpecialMode, QStringLiteral("none"), stLanShow.strNone);
        if (!keepOffered(mapSpecialMode, &KivScannerParam::SpecialMode, QStringLiteral("none"),
                         QStringLiteral("SpecialMode")))
            emit sendScanSetting(pScanParamEn, pScanParamCh);
    }

    // Only the table is filled here; the form supplies the items, so "yes" gets index 0 and "no"
    // index 1.
    fillChoiceTable(mapNextScanDialog, {"yes", "no"});
}
