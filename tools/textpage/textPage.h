#ifndef TEXTPAGE_H
#define TEXTPAGE_H

#include <QSize>
#include <QString>
#include <QStringList>

// Writes a white page of the given size with the lines in black, drawn with a
// CJK font of the distribution (WenQuanYi or Noto CJK), as a JPEG file. A
// single line is centred; more lines start at the top left. Needs a
// QGuiApplication. False when no such font is installed or the file cannot be
// written.
bool renderTextPage(const QString &path, const QStringList &lines, const QSize &size, int pixelSize);

#endif // TEXTPAGE_H
