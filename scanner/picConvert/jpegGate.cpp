#include "jpegGate.h"

#include "common/kivLog.h"
#include "pageLimits.h"

#include <QFile>

namespace picconv {

namespace {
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

JpegVerdict judgeJpeg(const QString &path, int factor)
{
    QFile file(path);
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
