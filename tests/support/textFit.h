#ifndef TEXTFIT_H
#define TEXTFIT_H

// Whether a window's texts fit their widgets: a text is cut when its
// widget is narrower than the text needs (or, for a wrapped label, lower).
#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// The visible labels, buttons and check boxes below root whose text is cut,
// as "name "text" width < needed".
inline QStringList cutTexts(QWidget *root)
{
    QStringList cut;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        QString text;
        int needed = widget->sizeHint().width();
        bool fits = true;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            text = label->text();
            if (label->wordWrap())
                needed = label->heightForWidth(label->width()) <= label->height() ? 0 : needed;
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            text = button->text();
        } else {
            continue;
        }
        fits = needed <= widget->width();
        if (!text.isEmpty() && !fits)
            cut << QStringLiteral("%1 \"%2\" %3 < %4").arg(widget->objectName(), text).arg(widget->width()).arg(needed);
    }
    return cut;
}

#endif // TEXTFIT_H
