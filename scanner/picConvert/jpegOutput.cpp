/*
 * Refuses a page whose width or height passes kMaxJpegSide; a side equal to it still passes.
 */
#include "jpegOutput.h"

#include "pageLimits.h"

namespace picconv {

QString jpegOutputRefusal(const QSize &size)
{
    if (size.width() <= kMaxJpegSide && size.height() <= kMaxJpegSide)
        return QString();
    return QStringLiteral("%1 x %2 pixels; JPEG allows at most %3 pixels a side")
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxJpegSide);
}

} // namespace picconv
