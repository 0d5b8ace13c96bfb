#include "tiffJpegStrips.h"

#include "common/kivLog.h"
#include "jpegGate.h"

#include <QIODevice>
#include <tiffio.h>

#include <algorithm>

namespace picconv {

namespace {
constexpr qint64 kBlockBytes = 64 * 2;

// The stream libjpeg reads for one strip: the page's tables without their
// end-of-image marker, then the strip's data after its start-of-image
// marker, read from the file as the walk asks for it. libtiff hands libjpeg
// the tables as a stream of their own first; what they define holds for
// the strip as if it stood at its head.
class StripStream : public QIODevice
{
public:
    StripStream(const QByteArray &tables, QIODevice &file, qint64 offset, qint64 count)
        : tables(tables), file(file), offset(offset), count(count)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    qint64 size() const override { return tables.size() + count; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 done = 0;
        if (at < tables.size()) {
            done = std::min<qint64>(maxSize, tables.size() - at);
            std::copy_n(tables.constData() + at, done, data);
            at += done;
        }
        const qint64 inStrip = at - tables.size();
        const qint64 want = std::min(maxSize - done, count - inStrip);
        if (want <= 0)
            return done;
        if (!file.seek(offset + inStrip))
            return done > 0 ? done : -1;
        const qint64 got = file.read(data + done, want);
        if (got < 0)
            return done > 0 ? done : -1;
        at += got;
        return done + got;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray tables;
    QIODevice &file;
    const qint64 offset;
    const qint64 count;
    qint64 at = 0;
};

bool startsWith(const QByteArray &bytes, char second)
{
    return bytes.size() >= 2 && bytes[0] == char(0xFF) && bytes[1] == second;
}

// The page's JPEGTables as they prefix each strip: without the end-of-image
// marker, which libjpeg reads as the end of the tables only.
QByteArray tablesOf(TIFF *tiff)
{
    uint32_t size = 0;
    void *data = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_JPEGTABLES, &size, &data) || !data || size == 0)
        return QByteArray();
    QByteArray tables(static_cast<const char *>(data), int(std::min<uint32_t>(size, INT32_MAX)));
    if (tables.endsWith(QByteArray("\xFF\xD9", 2)))
        tables.chop(2);
    return tables;
}
} // namespace

TiffJpegCost jpegStripCost(TIFF *tiff, QIODevice &file, const QString &name, qint64 workLeft)
{
    TiffJpegCost cost;
    const QByteArray tables = tablesOf(tiff);
    const uint32_t strips = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    const qint64 fileSize = file.size();
    // Strips that share their data (blank pages often do) are walked once.
    qint64 lastOffset = -1;
    qint64 lastCount = -1;
    JpegVerdict last;
    for (uint32_t strip = 0; strip < strips; ++strip) {
        const auto refuse = [&](const QString &why) {
            cost.refusal = QStringLiteral("its JPEG data in strip or tile %1: %2").arg(strip + 1).arg(why);
            return cost;
        };
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, strip, &error);
        const uint64_t stored = error ? 0 : TIFFGetStrileByteCountWithErr(tiff, strip, &error);
        const uint64_t inFile = error || offset >= uint64_t(fileSize) ? 0 : uint64_t(fileSize) - offset;
        const qint64 count = qint64(std::min(stored, inFile));
        if (count < 2)
            return refuse(QStringLiteral("outside the file"));
        if (qint64(offset) != lastOffset || count != lastCount) {
            QByteArray head(2, '\0');
            if (!file.seek(qint64(offset)) || file.read(head.data(), 2) != 2 || !startsWith(head, char(0xD8)))
                return refuse(QStringLiteral("no JPEG stream"));
            const qint64 skipped = tables.isEmpty() ? 0 : 2;
            StripStream stream(tables, file, qint64(offset) + skipped, count - skipped);
            last = judgeJpeg(stream, name);
            lastOffset = qint64(offset);
            lastCount = count;
        }
        const JpegStructure &jpeg = last.structure;
        if (!jpeg.isJpeg)
            return refuse(QStringLiteral("no JPEG stream"));
        if (last.refused())
            return refuse(last.refusal);
        const qint64 coefficients = jpeg.coefficientBytes();
        if (jpeg.keepsCoefficients())
            cost.heldBytes = std::max(cost.heldBytes, coefficients);
        cost.rescanWork += std::max<qint64>(0, jpeg.scanWork - coefficients / kBlockBytes);
        if (cost.rescanWork > workLeft)
            return cost;
    }
    return cost;
}

} // namespace picconv
