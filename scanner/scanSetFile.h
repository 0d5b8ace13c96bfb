#ifndef SCANSETFILE_H
#define SCANSETFILE_H

#include "kivScannerParam.h"

#include <QString>

class AppConfig;

// The scan-settings file (kivScanSetDefault.ini and the user's templates):
// group "kivScanSet" with one key per field of KivScannerParam. The keys,
// their order and their defaults are declared once, in scanSetFile.cpp.
extern const QString kScanSetGroup;

// Reads the group's keys into the record (absent keys give their defaults;
// a switch is on only for the exact text "yes"). The file must be open.
void readScanSetFile(AppConfig &config, KivScannerParam &record);

// The same over a record already filled (a template): an absent text or
// number keeps the record's value, an absent switch takes its default.
void readScanSetOver(AppConfig &config, KivScannerParam &record);

// Writes the record's keys in the table's order, switches as "yes" or
// "no", numbers as decimal text; the PDF password is left out, it is never
// stored. The file must be open.
void writeScanSetRecord(AppConfig &config, const KivScannerParam &record);

// Writes every key of the group with its default, in the table's order
// (switches as "yes" or "no", the PDF password empty). The file must be open.
void writeScanSetDefaults(AppConfig &config);

// The display copy of a protocol record: every text becomes its Chinese
// display word (texts without one stay as they are); numbers and switches
// are copied.
void makeDisplayRecord(const KivScannerParam &protocol, KivScannerParam &display);
// Every display word of the record's texts becomes its protocol word;
// protocol words and other texts stay as they are.
void useProtocolWords(KivScannerParam &record);

// Write one key of the group, spelt as the table spells it: any text, a
// switch as "yes" or "no", a number as decimal text. The file must be open.
// A key the table does not declare is refused: nothing is written and the
// result is false.
bool writeScanSetText(AppConfig &config, const QString &key, const QString &value);
bool writeScanSetSwitch(AppConfig &config, const QString &key, bool on);
bool writeScanSetNumber(AppConfig &config, const QString &key, int value);

#endif // SCANSETFILE_H
