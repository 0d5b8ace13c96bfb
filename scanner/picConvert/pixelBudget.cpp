#include "pixelBudget.h"

#include "common/kivLog.h"
#include "tiffPages.h"

namespace picconv {

PixelBudget::PixelBudget(qint64 cap) : left(cap), cap(cap) {}

bool PixelBudget::take(const QSize &size, const QString &source)
{
    const qint64 pixels = qint64(qMax(size.width(), 0)) * qMax(size.height(), 0);
    if (pixels > left) {
        KIV_LOG_ERROR("{} refused: more than {} pixels to decode in one conversion", source, cap);
        left = 0;
        return false;
    }
    left -= pixels;
    return true;
}

bool PixelBudget::takePages(const QVector<TiffPageHeader> &pages, const QString &source)
{
    for (const TiffPageHeader &page : pages) {
        if (fitsPixelCap(page.size) && !take(page.size, source))
            return false;
    }
    return true;
}

} // namespace picconv
