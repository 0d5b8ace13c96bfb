#ifndef PIXELBUDGET_H
#define PIXELBUDGET_H

// The pixels one conversion may still decode: every page it decodes is taken
// from the budget first, so that a file of many pages within the page bounds
// cannot add up to days of decoding.

#include "pageLimits.h"

#include <QSize>
#include <QString>
#include <QVector>

namespace picconv {

struct TiffPageHeader;

class PixelBudget
{
public:
    explicit PixelBudget(qint64 cap = kMaxOperationPixels);

    // Takes the pixels of a page of `source`; false, with the refusal logged,
    // when they are more than is left.
    bool take(const QSize &size, const QString &source);
    // Takes every page of a TIFF that is within the page bounds (the others
    // are never decoded), before any is decoded.
    bool takePages(const QVector<TiffPageHeader> &pages, const QString &source);

private:
    qint64 left;
    qint64 cap;
};

} // namespace picconv

#endif // PIXELBUDGET_H
