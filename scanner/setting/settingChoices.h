#ifndef SETTINGCHOICES_H
#define SETTINGCHOICES_H

// The settings panel's value tables: each maps a protocol value (a word, or
// a number for resolution and exposure level) to the index of the combo item
// that shows it. A set-up gives every value the index of its own item and
// never gives two values one index, so both directions of a lookup agree
// with what the combo shows.

#include <QComboBox>
#include <QMap>
#include <QString>

#include <initializer_list>

// The value's index; 0 (the first item) for a value the table lacks. The
// table is not changed.
template <typename Key>
int choiceIndexOf(const QMap<Key, int> &table, const Key &value)
{
    return table.value(value, 0);
}

// The value at an index; an empty value when no value has that index.
template <typename Key>
Key choiceValueAt(const QMap<Key, int> &table, int index)
{
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() == index)
            return it.key();
    }
    return Key();
}

// Appends an item to the combo and enters the value with that item's index.
// A value the table already offers adds nothing.
template <typename Key>
void addChoice(QComboBox *combo, QMap<Key, int> &table, const Key &value, const QString &item)
{
    if (table.contains(value))
        return;
    table.insert(value, combo->count());
    combo->addItem(item);
}

// Enters the values with the indices 0, 1, ... (a combo whose items the
// form gives in this order).
inline void fillChoiceTable(QMap<QString, int> &table, std::initializer_list<const char *> values)
{
    int index = 0;
    for (const char *value : values)
        table.insert(QString::fromLatin1(value), index++);
}

#endif // SETTINGCHOICES_H
