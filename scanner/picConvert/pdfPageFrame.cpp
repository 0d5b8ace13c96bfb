/*
 * Turns an upper-cased page-size word into a portrait page with a 10-point margin on every side,
 * and places a picture at the printable area's top-left corner, scaled down only as far as it must
 * to fit. Results come back in PDF space, origin at the bottom-left.
 */
#include "pdfPageFrame.h"

#include "common/kivLog.h"

#include <QPageSize>
#include <algorithm>

namespace picconv {

namespace {
constexpr double kMarginPt = 10.0;

struct NamedSize
{
    const char *name;
    QPageSize::PageSizeId id;
};

const NamedSize kPageSizes[] = {
    {"LETTER", QPageSize::Letter},
    {"LEGAL", QPageSize::Legal},
    {"A5", QPageSize::A5},
    {"B5", QPageSize::B5},
    {"FOLIO", QPageSize::Folio},
};
} // namespace

PdfPageFrame pdfPageFrame(const QString &upperName)
{
    QPageSize::PageSizeId id = QPageSize::A4;
    // Every entry is checked, so a matching name sets its size, and a word that matches none
    // leaves A4.
    for (const NamedSize &entry : kPageSizes) {
        if (upperName == QLatin1String(entry.name))
            id = entry.id;
    }
    if (id == QPageSize::Folio)
        KIV_LOG_INFO("is do folio pdf");
    // Whole points, as PDF writers commonly round named sizes.
    const QSizeF page(QPageSize(id).sizePoints());
    PdfPageFrame frame;
    frame.page = page;
    frame.printable = QRectF(kMarginPt, kMarginPt, page.width() - 2 * kMarginPt,
                             page.height() - 2 * kMarginPt);
    return frame;
}

QRectF placePicture(const PdfPageFrame &frame, const QSizeF &pixels, double scale)
{
    const double fitted = std::min({scale, frame.printable.width() / pixels.width(),
                                    frame.printable.height() / pixels.height()});
    const QSizeF drawn = pixels * fitted;
    // PDF's y axis runs upward, so the picture's bottom edge is the page height less the top
    // margin and the drawn height. For example, a page 842 points high with a drawn height of 411
    // gives 842 - 10 - 411 = 421.
    const double bottom = frame.page.height() - frame.printable.top() - drawn.height();
    return QRectF(QPointF(frame.printable.left(), bottom), drawn);
}

} // namespace picconv
