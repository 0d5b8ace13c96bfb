// The scan tab's two columns of caption and control: every caption of a
// group as wide as its widest one (a long one wraps onto two lines), so that
// the controls start on one line whatever the language's captions are, and
// every choice as wide as its longest entry needs.
#include "setting.h"

#include "ui_setting.h"

#include <QComboBox>
#include <QLabel>
#include <QSplitter>

namespace {
// The narrowest a choice of the scan tab is made.
constexpr int kChoiceMinWidth = 141;
// A caption wider than this many of its lines' heights goes on two lines,
// so that a long one (Russian "Непрерывное сканирование с планшета") does
// not make the panel wider than a small screen.
constexpr int kCaptionMaxWidthInLines = 12;
} // namespace

void setting::alignScanSetColumns()
{
    for (QWidget *group : {static_cast<QWidget *>(ui->gbScanParSet), static_cast<QWidget *>(ui->gbScanParSetEx)}) {
        const QList<QSplitter *> rows = group->findChildren<QSplitter *>(QString(), Qt::FindDirectChildrenOnly);
        int captionWidth = 0;
        int captionCap = 0;
        for (QSplitter *row : rows) {
            auto *caption = qobject_cast<QLabel *>(row->widget(0));
            if (!caption || caption->isHidden())
                continue;
            // The skin's fonts apply once the caption is polished; its width
            // on one line is measured unwrapped (a later init finds it wrapped).
            caption->ensurePolished();
            caption->setWordWrap(false);
            captionWidth = qMax(captionWidth, caption->sizeHint().width());
            captionCap = qMax(captionCap, caption->fontMetrics().height() * kCaptionMaxWidthInLines);
        }
        captionWidth = qMin(captionWidth, captionCap);
        for (QSplitter *row : rows) {
            if (auto *caption = qobject_cast<QLabel *>(row->widget(0))) {
                caption->setWordWrap(false);
                const bool wrapped = caption->sizeHint().width() > captionWidth;
                caption->setWordWrap(wrapped);
                caption->setFixedWidth(captionWidth);
                caption->setMinimumHeight(wrapped ? caption->heightForWidth(captionWidth) : 0);
            }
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
