// The scan tab's two columns of caption and control: every caption of a
// group as wide as its widest one, so that the controls start on one line
// whatever the language's captions are, and every choice as wide as its
// longest entry needs.
#include "setting.h"

#include "ui_setting.h"

#include <QComboBox>
#include <QSplitter>

namespace {
// The narrowest a choice of the scan tab is made.
constexpr int kChoiceMinWidth = 141;
} // namespace

void setting::alignScanSetColumns()
{
    for (QWidget *group : {static_cast<QWidget *>(ui->gbScanParSet), static_cast<QWidget *>(ui->gbScanParSetEx)}) {
        const QList<QSplitter *> rows = group->findChildren<QSplitter *>(QString(), Qt::FindDirectChildrenOnly);
        int captionWidth = 0;
        for (QSplitter *row : rows) {
            QWidget *caption = row->widget(0);
            if (!caption || caption->isHidden())
                continue;
            // The skin's fonts apply once the caption is polished.
            caption->ensurePolished();
            captionWidth = qMax(captionWidth, caption->sizeHint().width());
        }
        for (QSplitter *row : rows) {
            if (QWidget *caption = row->widget(0))
                caption->setFixedWidth(captionWidth);
            if (auto *choice = qobject_cast<QComboBox *>(row->widget(1))) {
                // Sized to its entries (the form adjusts it to its contents).
                choice->ensurePolished();
                choice->setMinimumWidth(qMax(kChoiceMinWidth, choice->sizeHint().width()));
            }
            // The control takes what the group has to spare.
            row->setStretchFactor(0, 0);
            row->setStretchFactor(1, 1);
        }
    }
}
