#ifndef WRAPDELEGATE_H
#define WRAPDELEGATE_H

#include <QStyledItemDelegate>

// Draws a cell's text wrapped at any character, vertically centred and cut
// at the cell; nothing else of the cell is painted.
class wrapDelegate : public QStyledItemDelegate
{
public:
    explicit wrapDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

#endif // WRAPDELEGATE_H
