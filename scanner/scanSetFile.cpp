/*
 * Maps each KivScannerParam field to an ini key in one table of member pointers. Reading, writing
 * a record and writing defaults all walk that table in order, so a new key needs only a new row.
 * The single-key writers refuse any key the table lacks. The word converters apply a mapping
 * function to every text field. Each operation opens and closes kScanSetGroup itself.
 */
#include "scanSetFile.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"

const QString kScanSetGroup = QStringLiteral("kivScanSet");

namespace {

enum class Kind
{
    Text,
    Number,
    Switch
};

// Exactly one of text, number and flag is set, matching kind. The three helpers below are what
// guarantee this.
struct ScanSetKey
{
    const char *key;
    Kind kind;
    const char *def; // decimal text for numbers, "yes"/"no" for switches
    QString KivScannerParam::*text;
    int KivScannerParam::*number;
    bool KivScannerParam::*flag;
};

constexpr ScanSetKey text(const char *key, const char *def, QString KivScannerParam::*field)
{
    return {key, Kind::Text, def, field, nullptr, nullptr};
}
constexpr ScanSetKey number(const char *key, const char *def, int KivScannerParam::*field)
{
    return {key, Kind::Number, def, nullptr, field, nullptr};
}
constexpr ScanSetKey onOff(const char *key, const char *def, bool KivScannerParam::*field)
{
    return {key, Kind::Switch, def, nullptr, nullptr, field};
}

// In the order the file is read and written.
const ScanSetKey kScanSetKeys[] = {
    text("ColorMode", "auto", &KivScannerParam::ColorMode),
    text("OriginalSource", "auto", &KivScannerParam::OriginalSource),
    text("OriginalSize", "auto", &KivScannerParam::OriginalSize),
    number("Resolution", "300", &KivScannerParam::Resolution),
    text("DuplexMode", "simplex", &KivScannerParam::DuplexMode),
    text("FileFormat", "pdf", &KivScannerParam::FileFormat),
    text("ExposureMode", "text", &KivScannerParam::ExposureMode),
    number("ExposureLevel", "0", &KivScannerParam::ExposureLevel),
    text("FileName", "Image", &KivScannerParam::FileName),
    text("Compression", "none", &KivScannerParam::Compression),
    text("CompressionRatio", "low", &KivScannerParam::CompressionRatio),
    text("Rotation", "rot_off", &KivScannerParam::Rotation),
    text("DuplexDir", "book", &KivScannerParam::DuplexDir),
    text("SpecialMode", "none", &KivScannerParam::SpecialMode),
    text("PdfPassword", "", &KivScannerParam::PdfPassword),
    onOff("Impermeability", "yes", &KivScannerParam::Impermeability),
    text("OriginalMedium", "Normal1", &KivScannerParam::OriginalMedium),
    number("PagesPerFile", "0", &KivScannerParam::PagesPerFile),
    onOff("NextScanDialog", "no", &KivScannerParam::NextScanDialog),
};

// Reading compares against kOn exactly, so "Yes" or "1" reads as off.
const QLatin1String kOn("yes");
const QLatin1String kOff("no");

// Does a linear, case-sensitive search over the 19 rows; "colormode" is refused.
bool isDeclared(const QString &key)
{
    for (const ScanSetKey &k : kScanSetKeys) {
        if (key == QLatin1String(k.key))
            return true;
    }
    KIV_LOG_WARN("scan set key {} is not declared, not written", key);
    return false;
}

template <typename Value>
bool writeDeclared(AppConfig &config, const QString &key, const Value &value)
{
    // The check comes before beginGroup, so a refused key leaves the config untouched.
    if (!isDeclared(key))
        return false;
    config.beginGroup(kScanSetGroup);
    config.WriteConfig(key, value);
    config.endGroup();
    return true;
}

// keepValues: an absent text or number keeps the record's value instead of
// taking the table's default.
void readKeys(AppConfig &config, KivScannerParam &record, bool keepValues)
{
    config.beginGroup(kScanSetGroup);
    for (const ScanSetKey &k : kScanSetKeys) {
        const QString key = QString::fromLatin1(k.key);
        const QString def = QString::fromLatin1(k.def);
        switch (k.kind) {
        case Kind::Text:
            // The fallback is the record's own value or the table default. For an absent
            // Resolution on a record holding 600, an over-read keeps 600 and a plain read gives
            // 300.
            record.*k.text = config.ReadConfig(key, keepValues ? record.*k.text : def);
            break;
        case Kind::Number:
            // The table keeps numbers as text, so "300" becomes 300 here.
            record.*k.number = config.ReadConfig(key, keepValues ? record.*k.number : def.toInt());
            break;
        case Kind::Switch:
            // A switch always falls back to the table default, even when keepValues is set. For
            // example, an absent Impermeability reads as "yes", so true.
            record.*k.flag = config.ReadConfig(key, def) == kOn;
            break;
        }
    }
    config.endGroup();
}

void convertTexts(KivScannerParam &record, QString (*convert)(QString))
{
    for (const ScanSetKey &k : kScanSetKeys) {
        if (k.kind == Kind::Text)
            record.*k.text = convert(record.*k.text);
    }
}

} // namespace

void readScanSetFile(AppConfig &config, KivScannerParam &record)
{
    readKeys(config, record, false);
}

void readScanSetOver(AppConfig &config, KivScannerParam &record)
{
    readKeys(config, record, true);
}

void writeScanSetRecord(AppConfig &config, const KivScannerParam &record)
{
    config.beginGroup(kScanSetGroup);
    for (const ScanSetKey &k : kScanSetKeys) {
        const QString key = QString::fromLatin1(k.key);
        switch (k.kind) {
        case Kind::Text:
            // PdfPassword is skipped here only; writeScanSetDefaults still writes its empty
            // default.
            if (k.text != &KivScannerParam::PdfPassword)
                config.WriteConfig(key, record.*k.text);
            break;
        case Kind::Number:
            config.WriteConfig(key, record.*k.number);
            break;
        case Kind::Switch:
            // Switches are stored as the same words that readKeys compares against.
            config.WriteConfig(key, QString(record.*k.flag ? kOn : kOff));
            break;
        }
    }
    config.endGroup();
}

void writeScanSetDefaults(AppConfig &config)
{
    config.beginGroup(kScanSetGroup);
    for (const ScanSetKey &k : kScanSetKeys)
        config.WriteConfig(QString::fromLatin1(k.key), QString::fromLatin1(k.def));
    config.endGroup();
}

void makeDisplayRecord(const KivScannerParam &protocol, KivScannerParam &display)
{
    // Copying first carries numbers and switches over unchanged; only the texts are converted.
    display = protocol;
    convertTexts(display, &wekCommon::covertScanPramEnToCh);
}

void useProtocolWords(KivScannerParam &record)
{
    convertTexts(record, &wekCommon::covertScanPramChToEn);
}

bool writeScanSetText(AppConfig &config, const QString &key, const QString &value)
{
    return writeDeclared(config, key, value);
}

bool writeScanSetSwitch(AppConfig &config, const QString &key, bool on)
{
    // Uses the same yes/no words as writeScanSetRecord, so the value reads back through readKeys.
    return writeDeclared(config, key, QString(on ? kOn : kOff));
}

bool writeScanSetNumber(AppConfig &config, const QString &key, int value)
{
    return writeDeclared(config, key, value);
}
