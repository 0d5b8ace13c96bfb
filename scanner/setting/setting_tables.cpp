// Value tables of the scan tab: the general choices, the records the main
// window hands over, and the redisplay of every choice from the scan record.
#include "setting.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "settingChoices.h"
#include "ui_setting.h"

#include <QSignalBlocker>

#include <initializer_list>

namespace {

// One choice of a refilled combo: the protocol value and the text-table
// entry that shows it (none: the value itself is shown).
struct Choice
{
    const char *value;
    QString stSetUiLanguageShow::*label;
};

// Used when the device's format list is empty or splits into fewer than two pieces; split on '%',
// it gives the three entries pdf, tiff and jpeg.
const char kDefaultFileFormats[] = "pdf%tiff%jpeg";
// Offered in this order on every device; 1200 is appended after them only when wekCommon reports
// support for it.
const int kResolutions[] = {100, 150, 200, 300, 400, 600};
constexpr int kResolution1200 = 1200;
// Offered after "auto"; each size is shown as its own word, not through the text table.
const char *const kSizeWords[] = {"a5", "a5_r", "b5", "b5_r", "a4", "a4_r", "b4", "a3", "8k", "16k", "16k_r"};

// Empties a combo and its table, then offers the choices in order; the
// combo's handler does not run meanwhile.
void refillChoices(QComboBox *combo, QMap<QString, int> &table, const stSetUiLanguageShow &texts,
                          std::initializer_list<Choice> choices)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    table.clear();
    for (const Choice &choice : choices) {
        const QString value = QString::fromLatin1(choice.value);
        // texts.*choice.label reads the member that the pointer names from the given text table,
        // so {"auto", &strAuto} keeps "auto" as the key and shows stLanShow.strAuto; a null label
        // shows the key itself.
        addChoice(combo, table, value, choice.label ? texts.*choice.label : value);
    }
}

QString yesNo(bool on)
{
    // Turns the record's boolean fields into the lower-case keys that mapImpermeability and
    // mapNextScanDialog hold, so they can be looked up like the string fields.
    return QLatin1String(on ? "yes" : "no");
}

} // namespace

// Empties every value table but leaves the combos' items alone; initSetUiShowEn calls it before
// refilling.
void setting::clearAllMaps()
{
    // The fourteen QMap<QString, int> tables share one pointer list; the resolution and
    // exposure-level tables are not in it and are cleared after the loop.
    for (QMap<QString, int> *table :
         {&mapColorMode, &mapOriginalSource, &mapOriginalSize, &mapDuplexMode, &mapFileFormat, &mapExposureMode,
          &mapCompression, &mapCompressionRatio, &mapRotation, &mapDuplexDir, &mapSpecialMode, &mapImpermeability,
          &mapOriginalMedium, &mapNextScanDialog})
        table->clear();
    mapResolution.clear();
    mapExposureLevel.clear();
}

// The tables whose combos keep the form's items, for every device family.
void setting::fillFormTables()
{
    mapExposureLevel.clear();
    // Levels 0 to 5 each map to themselves.
    for (int level = 0; level <= 5; ++level)
        mapExposureLevel.insert(level, level);
    // Only tables are filled here; the combos keep the form's items, and initScanSetUiShowComn
    // turns a recorded value into a combo index through these tables.
    fillChoiceTable(mapCompression, {"none", "mh", "mmr", "jpeg"});
    fillChoiceTable(mapCompressionRatio, {"low", "middle", "high"});
    fillChoiceTable(mapRotation, {"rot_off"});
    fillChoiceTable(mapDuplexDir, {"book", "tablet"});
    fillChoiceTable(mapImpermeability, {"yes", "no"});
    fillChoiceTable(mapOriginalMedium, {"Normal1", "Normal2", "Hou1", "Hou2", "bao"});
}

// Builds the file-format combo from the device's '%'-separated list, taking the colour-A3 list
// when the device name is among the colour-A3 names.
void setting::fillFileFormatChoices()
{
    const QSignalBlocker blocker(ui->comFileFormat);
    ui->comFileFormat->clear();
    mapFileFormat.clear();

    const QString name = wekCommon::getDeviceName();
    const bool colourA3 = wekCommon::getDeviceColorA3().contains(name);
    QString formats = colourA3 ? wekCommon::getOriFileFormatColor() : wekCommon::getOriFileFormat();
    if (formats.isEmpty())
        formats = QString::fromLatin1(kDefaultFileFormats);
    QStringList entries = formats.split(QLatin1Char('%'));
    // A one-entry list such as "pdf" alone also falls back to the three default formats.
    if (entries.size() < 2)
        entries = QString::fromLatin1(kDefaultFileFormats).split(QLatin1Char('%'));

    for (const QString &entry : entries) {
        // Empty pieces, from a leading, trailing or doubled '%', are skipped.
        if (entry.isEmpty())
            continue;
        QString item = entry;
        // These three PDF words stay the key but show a text from the table; any other entry is
        // shown as it is.
        if (entry == QLatin1String("encrypt_pdf"))
            item = stLanShow.strEncryptPdf;
        else if (entry == QLatin1String("compact_pdf"))
            item = stLanShow.strCompactPdf;
        else if (entry == QLatin1String("ocr_pdf"))
            item = stLanShow.strSearchablePdf;
        addChoice(ui->comFileFormat, mapFileFormat, entry, item);
    }
}

void setting::initSetUiShowEn()
{
    clearAllMaps();
    ui->laPdfPassWord->show();
    ui->lePassWord->show();
    ui->comPlatenScan->setEnabled(true);

    refillChoices(ui->comColorMode, mapColorMode, stLanShow,
                  {{"auto", &stSetUiLanguageShow::strAuto},
                   {"fullcolor", &stSetUiLanguageShow::strFullColor},
                   {"grayscale", &stSetUiLanguageShow::strGrayscale},
                   {"monochrome", &stSetUiLanguageShow::strMonochrome}});
    refillChoices(ui->comOriginalSource, mapOriginalSource, stLanShow,
                  {{"auto", &stSetUiLanguageShow::strAuto},
                   {"platen", &stSetUiLanguageShow::strPlaten},
                   {"feeder", &stSetUiLanguageShow::strFeeder}});
    refillChoices(ui->comDuplexMode, mapDuplexMode, stLanShow,
                  {{"simplex", &stSetUiLanguageShow::strSimplex}, {"duplex", &stSetUiLanguageShow::strDuplex}});

    {
        const QSignalBlocker blocker(ui->comResolution);
        ui->comResolution->clear();
        mapResolution.clear();
        for (int dpi : kResolutions)
            addChoice(ui->comResolution, mapResolution, dpi, QString::number(dpi));
        if (wekCommon::getIsSuportDpi1200())
            addChoice(ui->comResolution, mapResolution, kResolution1200, QString::number(kResolution1200));
    }

    fillFileFormatChoices();

    // Only the table is set; the combo's items come from listExposureModeItems, which
    // initLanguageShow captures.
    fillChoiceTable(mapExposureMode, {"text", "text_print_photo", "print_photo", "text_photo", "photo"});
    // An Hb7 set-up leaves a single exposure item; the general devices get
    // the form's five back.
    QStringList shown;
    for (int i = 0; i < ui->comExposureMode->count(); ++i)
        shown << ui->comExposureMode->itemText(i);
    // Items are replaced only when they differ, so a combo that already matches keeps its current
    // index.
    if (shown != listExposureModeItems) {
        const QSignalBlocker blocker(ui->comExposureMode);
        ui->comExposureMode->clear();
        ui->comExposureMode->addItems(listExposureModeItems);
    }

    {
        const QSignalBlocker blocker(ui->comOriginalSize);
        ui->comOriginalSize->clear();
        mapOriginalSize.clear();
        addChoice(ui->comOriginalSize, mapOriginalSize, QStringLiteral("auto"), stLanShow.strAuto);
        for (const char *word : kSizeWords)
            addChoice(ui->comOriginalSize, mapOriginalSize, QString::fromLatin1(word), QString::fromLatin1(word));
    }

    fillFormTables();
    refillChoices(ui->comSpecialMode, mapSpecialMode, stLanShow,
                  {{"none", &stSetUiLanguageShow::strNone},
                   {"blank_page_skip", &stSetUiLanguageShow::strSkipBlankPage}});
    // The platen-scan combo carries the next-scan-dialog yes/no choice; initScanSetUiShowComn
    // feeds it yesNo(NextScanDialog).
    refillChoices(ui->comPlatenScan, mapNextScanDialog, stLanShow,
                  {{"yes", &stSetUiLanguageShow::strYes}, {"no", &stSetUiLanguageShow::strNo}});
    KIV_LOG_INFO("general scan choices set");
}

// Shows each field of pScanParamEn in its widget. Duplex mode comes from DuplexModeTmp, the copy
// taken in getScanParEn, not from the record. Always returns true.
bool setting::initScanSetUiShowComn()
{
    // Each change of index runs that choice's handler before the next line.
    const auto show = [this](QComboBox *combo, const auto &table, const auto &value) {
        // table.contains tells showRecordedChoice whether the value is offered at all;
        // choiceIndexOf supplies the index to show.
        showRecordedChoice(combo, choiceIndexOf(table, value), table.contains(value));
    };
    show(ui->comColorMode, mapColorMode, pScanParamEn->ColorMode);
    show(ui->comOriginalSource, mapOriginalSource, pScanParamEn->OriginalSource);
    show(ui->comOriginalSize, mapOriginalSize, pScanParamEn->OriginalSize);
    show(ui->comResolution, mapResolution, pScanParamEn->Resolution);
    show(ui->comDuplexMode, mapDuplexMode, DuplexModeTmp);
    show(ui->comFileFormat, mapFileFormat, pScanParamEn->FileFormat);
    show(ui->comExposureMode, mapExposureMode, pScanParamEn->ExposureMode);
    show(ui->comExposureLevel, mapExposureLevel, pScanParamEn->ExposureLevel);
    ui->leSysSetFileName->setText(pScanParamEn->FileName);
    show(ui->comCompression, mapCompression, pScanParamEn->Compression);
    show(ui->comCompressionRatio, mapCompressionRatio, pScanParamEn->CompressionRatio);
    show(ui->comDuplexDir, mapDuplexDir, pScanParamEn->DuplexDir);
    show(ui->comSpecialMode, mapSpecialMode, pScanParamEn->SpecialMode);
    show(ui->comImpermeability, mapImpermeability, yesNo(pScanParamEn->Impermeability));
    show(ui->comOriginalMedium, mapOriginalMedium, pScanParamEn->OriginalMedium);
    show(ui->comPlatenScan, mapNextScanDialog, yesNo(pScanParamEn->NextScanDialog));
    return true;
}

void setting::showRecordedChoice(QComboBox *combo, int index, bool offered)
{
    // A recorded value that no item offers is shown as the first item, and
    // that item's handler puts its own value into both records and the
    // scan-settings file: the scan never uses a value the panel does not
    // show. The placeholders before the main window's records arrive are
    // nobody's settings and are left alone.
    const bool ownRecords = pScanParamEn != &placeholderEn;
    // count() > index keeps an empty combo or an index past the end from being logged with a
    // missing item text.
    if (!offered && ownRecords && combo->count() > index) {
        KIV_LOG_INFO("{}: recorded value not offered, {} recorded", combo->objectName(), combo->itemText(index));
        // QComboBox signals only a real change of index. Resetting to -1 under a blocker turns the
        // next setCurrentIndex into a change, so the first item's handler still runs when that
        // item was already current.
        if (combo->currentIndex() == index) {
            const QSignalBlocker blocker(combo);
            combo->setCurrentIndex(-1);
        }
    }
    combo->setCurrentIndex(index);
}

// A null pointer leaves the previous record, possibly the placeholder, in place. DuplexMode is
// copied here, so a later change to the record's DuplexMode is not shown until the next call.
void setting::getScanParEn(pScannerParam param)
{
    if (!param)
        return;
    pScanParamEn = param;
    DuplexModeTmp = param->DuplexMode;
}

void setting::getScanParCh(pScannerParam param)
{
    if (param)
        pScanParamCh = param;
}

// Both records must be non-null, otherwise neither is taken and nothing is redisplayed.
// DuplexModeTmp is not refreshed here.
void setting::getScanSetThenShow(pScannerParam paramEn, pScannerParam paramCh)
{
    if (!paramEn || !paramCh)
        return;
    pScanParamEn = paramEn;
    pScanParamCh = paramCh;
    initScanSetUiShowComn();
}

void setting::initSetUiShow() {}

void setting::initHB7SetUiShow() {}

bool setting::initScanSetUiShow()
{
    return true;
}
