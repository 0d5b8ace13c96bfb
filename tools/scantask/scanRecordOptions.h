#ifndef SCANRECORDOPTIONS_H
#define SCANRECORDOPTIONS_H

#include "kivScannerParam.h"

#include <QString>

// The scan record a main window would hand the scan task, with the settings
// panel's usual words, and "FIELD=VALUE" changes to it from the command line.
namespace scanRecordOptions {

KivScannerParam defaults();

// Sets one field by its name (ColorMode, FileFormat, Resolution,
// NextScanDialog=yes|no, ...). False, with `error` set, for an unknown
// field or a value that is no number where one is needed.
bool apply(KivScannerParam &record, const QString &assignment, QString *error);

} // namespace scanRecordOptions

#endif // SCANRECORDOPTIONS_H
