#include "wrapDelegate.h"

#include <QPainter>

wrapDelegate::wrapDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void wrapDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // Page names hold no spaces; they must still break inside the cell.
    painter->save();
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->drawText(option.rect, Qt::TextWrapAnywhere | Qt::AlignVCenter, text);
    painter->restore();
}
