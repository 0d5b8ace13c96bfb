#ifndef SAFETEXT_H
#define SAFETEXT_H

// Tests for text that comes from outside (the network, a device) before it
// is shown or written into a settings entry: text that could break a line,
// hide part of itself or show as another text is refused, not repaired.

#include <QByteArray>
#include <QChar>
#include <QString>

namespace safeText {

// Control characters (C0, DEL, C1) and the line and paragraph separators:
// each can end a line of a log, a list entry or a settings value.
bool isControl(QChar c);
// Marks, embeddings, overrides and isolates: the text around them is shown
// in another order than it is stored, so a name can pass for another.
bool changesDirection(QChar c);
// Neither of the two above anywhere in the text.
bool isPlain(const QString &text);
// Well-formed UTF-8 throughout: no stray or missing continuation byte, no
// overlong form, no surrogate, nothing cut off at the end.
bool isValidUtf8(const QByteArray &bytes);

} // namespace safeText

#endif // SAFETEXT_H
