// The wrapped-text delegate of the page-attribute table.
#include "wrapDelegate.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

namespace {

const QRect kCell(50, 30, 60, 40);

QImage paintCell(const QString &text, QStyle::State state = QStyle::State_Enabled)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QStyleOptionViewItem option;
    option.rect = kCell;
    option.state = state;
    wrapDelegate delegate;
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

bool inked(const QImage &image, int x, int y)
{
    return image.pixel(x, y) != QColor(Qt::white).rgb();
}

} // namespace

TEST(WrapDelegate, BreaksLongWordsInsideTheCellAndPaintsNothingOutside)
{
    for (QStyle::State state : {QStyle::State(QStyle::State_Enabled), QStyle::State_Enabled | QStyle::State_Selected}) {
        const QImage image = paintCell(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), state);
        int inkInside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (!inked(image, x, y))
                    continue;
                ASSERT_TRUE(kCell.contains(x, y)) << "ink at " << x << "," << y;
                ++inkInside;
            }
        // No highlight: most of the cell stays white.
        EXPECT_GT(inkInside, 0);
        EXPECT_LT(inkInside, kCell.width() * kCell.height() / 2);

        // More than one line of text: separate bands of inked rows.
        int bands = 0;
        bool previous = false;
        for (int y = kCell.top(); y <= kCell.bottom(); ++y) {
            bool row = false;
            for (int x = kCell.left(); x <= kCell.right(); ++x)
                row = row || inked(image, x, y);
            bands += row && !previous;
            previous = row;
        }
        EXPECT_GE(bands, 2);
    }
}

TEST(WrapDelegate, EmptyTextPaintsNothing)
{
    const QImage image = paintCell(QString(), QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_HasFocus);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_FALSE(inked(image, x, y)) << x << "," << y;
}
