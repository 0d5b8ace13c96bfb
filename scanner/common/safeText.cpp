/*
 * isPlain checks every QChar against the two classifiers and stops at the first hit. isValidUtf8
 * decodes the bytes once and judges them only by the converter's state.
 */
#include "safeText.h"

#include <QTextCodec>

namespace safeText {

bool isControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

bool changesDirection(QChar c)
{
    const ushort u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E)
           || (u >= 0x2066 && u <= 0x2069);
}

bool isPlain(const QString &text)
{
    for (const QChar c : text) {
        if (isControl(c) || changesDirection(c))
            return false;
    }
    return true;
}

bool isValidUtf8(const QByteArray &bytes)
{
    QTextCodec *utf8 = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    // invalidChars counts malformed sequences; remainingChars is nonzero when the bytes end
    // partway through a sequence.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace safeText
