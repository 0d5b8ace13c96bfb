#include "jpegStructure.h"

#include <QFile>
#include <cstring>
#include <memory>

namespace picconv {

namespace {
constexpr int kChunk = 1 << 16;
constexpr int kMaxSide = 65535;

// Buffered forward reader over a file; every read reports running out.
class ByteSource
{
public:
    explicit ByteSource(QIODevice &file) : file(file) {}

    bool byte(quint8 &out)
    {
        if (pos == end && !refill())
            return false;
        out = static_cast<quint8>(buffer[pos++]);
        return true;
    }

    bool skip(qint64 count)
    {
        while (count > 0) {
            if (pos == end && !refill())
                return false;
            const qint64 step = qMin<qint64>(count, end - pos);
            pos += static_cast<int>(step);
            count -= step;
        }
        return true;
    }

    bool read(quint8 *out, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (!byte(out[i]))
                return false;
        }
        return true;
    }

    // Skips entropy-coded data up to the next marker that is not a restart
    // marker or a stuffed zero; returns that marker's code.
    bool nextMarkerAfterScan(quint8 &marker)
    {
        for (;;) {
            if (pos == end && !refill())
                return false;
            const void *hit = std::memchr(buffer + pos, 0xFF, static_cast<size_t>(end - pos));
            if (!hit) {
                pos = end;
                continue;
            }
            pos = static_cast<int>(static_cast<const char *>(hit) - buffer) + 1;
            quint8 code = 0;
            do {
                if (!byte(code))
                    return false;
            } while (code == 0xFF);
            if (code == 0x00 || (code >= 0xD0 && code <= 0xD7))
                continue;
            marker = code;
            return true;
        }
    }

private:
    bool refill()
    {
        const qint64 got = file.read(buffer, kChunk);
        if (got <= 0)
            return false;
        pos = 0;
        end = static_cast<int>(got);
        return true;
    }

    QIODevice &file;
    char buffer[kChunk];
    int pos = 0;
    int end = 0;
};

bool isFrameMarker(quint8 m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

int be16(const quint8 *p)
{
    return (p[0] << 8) | p[1];
}
} // namespace

bool JpegStructure::embeddableInPdf() const
{
    const bool huffman = frameMarker == 0xC0 || frameMarker == 0xC1 || frameMarker == 0xC2;
    return complete && huffman && precision == 8 && width > 0 && height > 0 && width <= kMaxSide
           && height <= kMaxSide && (components == 1 || components == 3 || components == 4);
}

JpegStructure inspectJpeg(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return JpegStructure();
    return inspectJpeg(file);
}

JpegStructure inspectJpeg(QIODevice &device)
{
    JpegStructure info;
    info.fileSize = device.size();
    auto source = std::make_unique<ByteSource>(device);

    quint8 soi[2] = {0, 0};
    if (!source->read(soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8)
        return info;
    info.isJpeg = true;

    int frames = 0;
    int scans = 0;
    quint8 marker = 0;
    bool haveMarker = false;
    for (;;) {
        if (!haveMarker) {
            quint8 lead = 0;
            if (!source->byte(lead) || lead != 0xFF)
                return info;
            do {
                if (!source->byte(marker))
                    return info;
            } while (marker == 0xFF);
        }
        haveMarker = false;

        if (marker == 0xD9) {
            info.complete = frames == 1 && scans > 0;
            return info;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xD8)
            return info; // no length; never valid between segments

        quint8 lengthBytes[2];
        if (!source->read(lengthBytes, 2))
            return info;
        const int length = be16(lengthBytes);
        if (length < 2)
            return info;
        const int payload = length - 2;

        if (isFrameMarker(marker)) {
            quint8 head[6];
            if (payload < 6 || !source->read(head, 6) || !source->skip(payload - 6))
                return info;
            ++frames;
            info.frameMarker = marker;
            info.precision = head[0];
            info.height = be16(head + 1);
            info.width = be16(head + 3);
            info.components = head[5];
        } else if (marker == 0xE0 && payload >= 12) {
            quint8 jfif[12];
            if (!source->read(jfif, 12) || !source->skip(payload - 12))
                return info;
            if (std::memcmp(jfif, "JFIF\0", 5) == 0) {
                info.densityUnit = jfif[7];
                info.xDensity = be16(jfif + 8);
                info.yDensity = be16(jfif + 10);
            }
        } else if (marker == 0xEE && payload >= 5) {
            quint8 tag[5];
            if (!source->read(tag, 5) || !source->skip(payload - 5))
                return info;
            if (std::memcmp(tag, "Adobe", 5) == 0)
                info.adobe = true;
        } else if (marker == 0xDA) {
            if (frames != 1 || !source->skip(payload) || !source->nextMarkerAfterScan(marker))
                return info;
            ++scans;
            haveMarker = true;
        } else if (!source->skip(payload)) {
            return info;
        }
    }
}

} // namespace picconv
