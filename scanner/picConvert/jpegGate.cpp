/*
 * Judges a JPEG from its markers before any decoder reads it. judgeJpeg walks the structure with
 * inspectJpeg and turns what it finds into a refusal text, logging any refusal. jpegCostRefusal
 * separately weighs scan work and held memory at the largest reduction.
 */
#include "jpegGate.h"

#include "common/kivLog.h"
#include "pageLimits.h"
#include "pageSink.h"
#include "rowReducer.h"

#include <QFile>

namespace picconv {

namespace {
// Tests run in a fixed order. A non-JPEG gets no refusal; otherwise segments, scans and
// completeness come before the pixel cap with factor.
QString refusalOf(const JpegStructure &jpeg, int factor)
{
    if (!jpeg.isJpeg)
        return QString();
    if (jpeg.tooManySegments)
        return QStringLiteral("more than %1 APPn and COM segments").arg(kMaxJpegSegments);
    if (jpeg.tooManyScans)
        return QStringLiteral("more than %1 scans").arg(kMaxJpegScans);
    if (!jpeg.complete)
        return QStringLiteral("damaged or incomplete structure");
    if (fitsPixelCap(QSize(jpeg.width, jpeg.height), factor))
        return QString();
    const QString size = QStringLiteral("%1 x %2 pixels").arg(jpeg.width).arg(jpeg.height);
    const QString enlarged = factor > 1 ? QStringLiteral(" enlarged %1 times").arg(factor) : QString();
    return size + enlarged + QStringLiteral(" beyond the page cap of %1").arg(kMaxPagePixels);
}
} // namespace

qint64 jpegHeldBytes(const JpegStructure &jpeg, int factor)
{
    if (!jpeg.keepsCoefficients())
        return 0;
    const QSize stored(jpeg.width, jpeg.height);
    // For a factor above 1, the page is sized as RowReducer gives it.
    const QSize page = factor > 1 ? RowReducer::reducedSize(stored, factor) : stored;
    return jpeg.coefficientBytes() + pageRowBytes(page.width(), QImage::Format_RGB888) * page.height();
}

QString jpegCostRefusal(const JpegStructure &jpeg)
{
    if (jpeg.scanWork > kMaxJpegScanWork)
        return tooLargeToRead(QStringLiteral("its scans would cost %1 coefficient visits, beyond %2")
                                  .arg(jpeg.scanWork)
                                  .arg(kMaxJpegScanWork));
    // Held bytes are measured with the page reduced 8 times a side, the least any path can hold.
    const qint64 held = jpegHeldBytes(jpeg, kLargestJpegReduction);
    if (held > kMaxReducedJpegHoldBytes)
        return tooLargeToRead(QStringLiteral("its JPEG decoder would hold %1 bytes of it even with the page "
                                             "reduced by %2, beyond %3")
                                  .arg(held)
                                  .arg(kLargestJpegReduction)
                                  .arg(kMaxReducedJpegHoldBytes));
    return QString();
}

JpegVerdict judgeJpeg(const QString &path, int factor)
{
    QFile file(path);
    // A file that cannot be opened gets a default verdict with no refusal.
    if (!file.open(QIODevice::ReadOnly))
        return JpegVerdict();
    return judgeJpeg(file, path, factor);
}

JpegVerdict judgeJpeg(QIODevice &device, const QString &name, int factor)
{
    const JpegStructure jpeg = inspectJpeg(device);
    JpegVerdict verdict{jpeg, refusalOf(jpeg, factor)};
    if (verdict.refused())
        KIV_LOG_ERROR("{}: JPEG refused before decoding: {}", name, verdict.refusal);
    return verdict;
}

} // namespace picconv
