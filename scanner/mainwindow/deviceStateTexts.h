#ifndef DEVICESTATETEXTS_H
#define DEVICESTATETEXTS_H

// The tables that turn what a device reports about itself into display texts:
// the error bit word in three languages (and the Wz family's own word), and
// the device's paper-size words.

#include "common/uiLanguage.h"

#include <QString>

// Current sheet counts of trays 1 to 4 as decimal text, handed to the device
// error-text tables.
struct TrayCurPages
{
    QString strTray1;
    QString strTray2;
    QString strTray3;
    QString strTray4;
};

// The texts of the set bits of `error`, in table order. The cover rows
// replace what came before, so one cover text survives; the system-error row
// is followed by `detail`; the paper-empty row names tray 1 when it is empty,
// trays 2 to 4 only when empty and fitted by `traySelect` (bits 2, 4, 8).
// Nothing from the rows and a positive word: the unknown form with the word.
QString deviceErrorText(UiLanguage language, const TrayCurPages &trays, int error,
                        const QString &detail, int traySelect);

// The Wz family's error word (Chinese only; every row appends).
QString deviceErrorTextWz(int error);

// Display name of a device paper-size word ("iso-a4-white" -> "A4"); words
// the table does not know are shown as their key.
QString paperSizeDisplayName(const QString &word);

// 1 for a colour model type (one that occurs in colorDevice), else 2.
int deviceColourKind(const QString &modelType);

#endif // DEVICESTATETEXTS_H
