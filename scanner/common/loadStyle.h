#ifndef LOADSTYLE_H
#define LOADSTYLE_H

#include <QString>

class QWidget;

// Applies a style-sheet file to a window: the file's words (white space and
// a byte-order mark skipped) joined by line breaks become the style sheet,
// and the colour named by the 7 characters at position 20 of that text
// (the first rule "QPalette{background:#RRGGBB;}") becomes the palette.
// A file that cannot be opened changes nothing.
void loadStyle(QWidget *window, const QString &path);

#endif // LOADSTYLE_H
