/*
 * Loads a style-sheet file word by word into one text. It then uses a fixed slice of that text as
 * the palette colour and the whole text as the style sheet.
 */
#include "loadStyle.h"

#include <QColor>
#include <QFile>
#include <QPalette>
#include <QStringList>
#include <QTextStream>
#include <QWidget>

namespace {
constexpr int kColourAt = 20;
constexpr int kColourLength = 7;
} // namespace

void loadStyle(QWidget *window, const QString &path)
{
    QFile file(path);
    if (!window || !file.open(QIODevice::ReadOnly))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QStringList words;
    while (!stream.atEnd()) {
        QString word;
        // Splitting on white space turns every space inside a rule into a line break.
        stream >> word;
        if (!word.isEmpty())
            words << word;
    }
    file.close();

    const QString style = words.join(QLatin1Char('\n'));
    window->setPalette(QPalette(QColor(style.mid(kColourAt, kColourLength))));
    window->setStyleSheet(style);
}
