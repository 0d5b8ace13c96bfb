/*
 * Builds a scan record that holds the settings panel's usual words, then changes single fields of
 * it from "FIELD=VALUE" strings. Three tables map each field name to a member pointer, one table
 * per field type. apply finds the name in a table and writes through the pointer, so a new field
 * needs only one table entry and no new branch. defaults gives the starting record, and each apply
 * call changes at most one field of it.
 */
#include "scanRecordOptions.h"

#include <QMap>
#include <functional>

namespace {
using textField = QString KivScannerParam::*;
using intField = int KivScannerParam::*;
using boolField = bool KivScannerParam::*;

// Text fields, looked up by their exact, case-sensitive name. The static local is built on the
// first call and shared by every later call.
const QMap<QString, textField> &textFields()
{
    static const QMap<QString, textField> fields{
        {"ClientVersion", &KivScannerParam::ClientVersion}, {"ColorMode", &KivScannerParam::ColorMode},
        {"OriginalSource", &KivScannerParam::OriginalSource}, {"OriginalSize", &KivScannerParam::OriginalSize},
        {"ExposureMode", &KivScannerParam::ExposureMode}, {"DuplexMode", &KivScannerParam::DuplexMode},
        {"DuplexDir", &KivScannerParam::DuplexDir}, {"Compression", &KivScannerParam::Compression},
        {"CompressionRatio", &KivScannerParam::CompressionRatio}, {"Rotation", &KivScannerParam::Rotation},
        {"FileFormat", &KivScannerParam::FileFormat}, {"PdfPassword", &KivScannerParam::PdfPassword},
        {"SpecialMode", &KivScannerParam::SpecialMode}, {"FileName", &KivScannerParam::FileName},
        {"OriginalMedium", &KivScannerParam::OriginalMedium}};
    return fields;
}

// Fields that take a whole number; apply refuses any value that toInt cannot read.
const QMap<QString, intField> &intFields()
{
    static const QMap<QString, intField> fields{{"Resolution", &KivScannerParam::Resolution},
                                                {"ExposureLevel", &KivScannerParam::ExposureLevel},
                                                {"PagesPerFile", &KivScannerParam::PagesPerFile}};
    return fields;
}

// Fields set from a yes/no word; apply decides which words count as true.
const QMap<QString, boolField> &boolFields()
{
    static const QMap<QString, boolField> fields{{"NextScanDialog", &KivScannerParam::NextScanDialog},
                                                 {"Impermeability", &KivScannerParam::Impermeability}};
    return fields;
}
} // namespace

// Fields not set here (PdfPassword, ExposureLevel, PagesPerFile, NextScanDialog, Impermeability)
// keep the values a default-constructed KivScannerParam gives them.
KivScannerParam scanRecordOptions::defaults()
{
    KivScannerParam record;
    record.ClientVersion = QStringLiteral("wek");
    record.ColorMode = QStringLiteral("fullcolor");
    record.OriginalSource = QStringLiteral("platen");
    record.OriginalSize = QStringLiteral("a4");
    record.Resolution = 300;
    record.ExposureMode = QStringLiteral("text");
    record.DuplexMode = QStringLiteral("simplex");
    record.DuplexDir = QStringLiteral("book");
    record.Compression = QStringLiteral("jpeg");
    record.CompressionRatio = QStringLiteral("low");
    record.Rotation = QStringLiteral("rot_off");
    record.FileFormat = QStringLiteral("jpeg");
    record.SpecialMode = QStringLiteral("none");
    record.FileName = QStringLiteral("scan_number");
    record.OriginalMedium = QStringLiteral("Normal1");
    return record;
}

bool scanRecordOptions::apply(KivScannerParam &record, const QString &assignment, QString *error)
{
    // The split is at the first '=', so a value may itself hold '=': "PdfPassword=a=b" gives the
    // name PdfPassword and the value "a=b".
    const int equals = assignment.indexOf(QLatin1Char('='));
    const QString name = assignment.left(equals);
    const QString value = equals < 0 ? QString() : assignment.mid(equals + 1);
    // Without '=' nothing is changed. An empty value ("PdfPassword=") is accepted and sets an
    // empty text.
    if (equals < 0) {
        *error = QStringLiteral("\"%1\" is not FIELD=VALUE").arg(assignment);
        return false;
    }
    // The tables are checked in order text, int, bool. A name is looked up case-sensitively, so
    // "colormode" is an unknown field.
    if (textFields().contains(name)) {
        record.*textFields().value(name) = value;
        return true;
    }
    if (intFields().contains(name)) {
        bool isNumber = false;
        const int number = value.toInt(&isNumber);
        if (!isNumber) {
            *error = QStringLiteral("%1 needs a number, not \"%2\"").arg(name, value);
            return false;
        }
        record.*intFields().value(name) = number;
        return true;
    }
    // Only "yes" in any case, "1" and exactly "true" give true. "no", "0", "True" and an empty
    // value all give false, and no word is refused.
    if (boolFields().contains(name)) {
        record.*boolFields().value(name) = value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
                                           || value == QLatin1String("1") || value == QLatin1String("true");
        return true;
    }
    *error = QStringLiteral("unknown field %1").arg(name);
    return false;
}
