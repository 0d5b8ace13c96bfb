/*
 * Charges each page's decode cost against what one conversion has left; a page costing more is
 * refused and the budget drops to zero.
 */
#include "pixelBudget.h"

#include "common/kivLog.h"
#include "tiffPages.h"

namespace picconv {

PixelBudget::PixelBudget(qint64 capBytes) : left(capBytes), cap(capBytes) {}

bool PixelBudget::take(const QSize &size, int storedBytes, const QString &source)
{
    const qint64 cost = decodeCost(size, storedBytes);
    if (cost > left) {
        KIV_LOG_ERROR("{} refused: it costs more than {} bytes to decode in one conversion", source, cap);
        left = 0;
        return false;
    }
    left -= cost;
    return true;
}

bool PixelBudget::takePages(const QVector<TiffPageHeader> &pages, const QString &source)
{
    for (const TiffPageHeader &page : pages) {
        // Pages beyond the pixel cap are not charged, since they are never decoded; the first page
        // that does not fit ends the walk.
        if (fitsPixelCap(page.size) && !take(page.size, page.storedBytes, source))
            return false;
    }
    return true;
}

} // namespace picconv
