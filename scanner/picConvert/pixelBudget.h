#ifndef PIXELBUDGET_H
#define PIXELBUDGET_H

// What one conversion may still decode, counted as pageLimits.h counts a
// page's cost (its pixels times the bytes each passes through, the stored
// samples where they are wider than a 32-bit word): every page it decodes is
// taken from the budget first, so that a file of many pages within the page
// bounds cannot add up to days of decoding.

#include "pageLimits.h"

#include <QSize>
#include <QString>
#include <QVector>

namespace picconv {

struct TiffPageHeader;

class PixelBudget
{
public:
    explicit PixelBudget(qint64 capBytes = kMaxOperationBytes);

    // Takes the cost of a page of `source` whose pixels take `storedBytes`
    // as stored; false, with the refusal logged, when it is more than is
    // left.
    bool take(const QSize &size, int storedBytes, const QString &source);
    // Takes every page of a TIFF that is within the page bounds (the others
    // are never decoded), before any is decoded.
    bool takePages(const QVector<TiffPageHeader> &pages, const QString &source);

private:
    qint64 left;
    qint64 cap;
};

} // namespace picconv

#endif // PIXELBUDGET_H
