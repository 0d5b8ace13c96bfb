#ifndef MAINWINDOWSKIN_H
#define MAINWINDOWSKIN_H

#include <QStringList>

// The main window's style rules for a skin (0 blue, 1 red with the maker's
// logo, 2 red), in order; empty for any other skin. The Russian display
// places the scan button's icon at the left (the red-with-logo skin always
// does), where the longer text leaves no room in the centre.
QStringList mainWindowSkinRules(int skin, bool russian);

#endif // MAINWINDOWSKIN_H
