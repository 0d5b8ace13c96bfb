/*
 * Lets GoogleTest show QString values as quoted text and QStringList values as braced,
 * comma-separated lists in assertion messages.
 */
#ifndef QTPRINTERS_H
#define QTPRINTERS_H

// GoogleTest prints Qt texts as text.
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '{';
    for (int i = 0; i < texts.size(); ++i) {
        // No separator before the first entry.
        if (i)
            *os << ", ";
        PrintTo(texts.at(i), os);
    }
    *os << '}';
}

#endif // QTPRINTERS_H
