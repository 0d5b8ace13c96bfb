#include "jpegStructure.h"

#include "pageLimits.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace picconv {

namespace {
constexpr int kChunk = 1 << 16;
// The shortest JFIF and Adobe segments libjpeg reads, in bytes after the length.
constexpr int kJfifSize = 14;
constexpr int kAdobeSize = 12;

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

int be16(const quint8 *p)
{
    return (p[0] << 8) | p[1];
}

// The decoder's own rules (libjpeg's, which PDF viewers share) for the
// segments it reads before and between scans: a file breaking one of them is
// refused there, so it is not complete here either.
class DecoderRules
{
public:
    bool frame(const quint8 *p, int size, JpegStructure &info)
    {
        if (size < 6 || size != 6 + 3 * p[5] || p[5] < 1 || p[5] > kMaxComponents)
            return false;
        info.precision = p[0];
        info.height = be16(p + 1);
        info.width = be16(p + 3);
        info.components = p[5];
        for (int i = 0; i < info.components; ++i) {
            const quint8 *c = p + 6 + 3 * i;
            Component &component = components[i];
            component.id = c[0];
            component.h = c[1] >> 4;
            component.v = c[1] & 0x0F;
            component.quant = c[2];
            if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4)
                return false;
            info.sampling[size_t(i)] = {component.h, component.v};
            maxH = qMax(maxH, component.h);
            maxV = qMax(maxV, component.v);
        }
        componentCount = info.components;
        progressive = info.progressive();
        arithmetic = info.arithmetic();
        width = info.width;
        height = info.height;
        // Pictures are made up from whole multiples of each component.
        for (int i = 0; i < componentCount; ++i) {
            if (maxH % components[i].h != 0 || maxV % components[i].v != 0)
                return false;
        }
        return info.width > 0 && info.height > 0;
    }

    bool huffmanTables(const quint8 *p, int size)
    {
        int at = 0;
        while (size - at > 16) {
            const int index = p[at];
            const quint8 *counts = p + at + 1;
            int symbols = 0;
            for (int i = 0; i < 16; ++i)
                symbols += counts[i];
            at += 17;
            if (symbols > 256 || symbols > size - at)
                return false;
            const bool ac = (index & 0x10) != 0;
            const int slot = ac ? index - 0x10 : index;
            if (slot >= kTables)
                return false;
            HuffmanTable &table = ac ? acTables[slot] : dcTables[slot];
            table.defined = true;
            table.codesFit = codesFit(counts);
            table.dcSymbols = std::all_of(p + at, p + at + symbols, [](quint8 v) { return v <= 15; });
            at += symbols;
        }
        return at == size;
    }

    // Each table is 64 values of one or two bytes, and nothing else follows.
    bool quantTables(const quint8 *p, int size)
    {
        int at = 0;
        while (at < size) {
            const int n = p[at];
            if ((n & 0x0F) >= kTables)
                return false;
            quantDefined[n & 0x0F] = true;
            at += 1 + ((n >> 4) ? 128 : 64);
        }
        return at == size;
    }

    static bool arithmeticConditioning(const quint8 *p, int size)
    {
        int left = size;
        for (int at = 0; left > 0; at += 2) {
            left -= 2;
            if (left < 0)
                return false;
            const int index = p[at];
            const int value = p[at + 1];
            if (index >= 32 || (index < 16 && (value & 0x0F) > (value >> 4)))
                return false;
        }
        return true;
    }

    // A scan header, and what starting that scan asks of the tables.
    bool scan(const quint8 *p, int size)
    {
        if (size < 1)
            return false;
        const int n = p[0];
        if (size != 2 * n + 4 || n < 1 || n > 4)
            return false;
        int inScan[4] = {-1, -1, -1, -1};
        int blocks = 0;
        for (int i = 0; i < n; ++i) {
            const int id = p[1 + 2 * i];
            // As libjpeg looks a component up: among the first four, skipping
            // those whose index is a scan position already taken, and never
            // twice in one scan.
            int found = -1;
            for (int ci = 0; ci < componentCount && ci < 4; ++ci) {
                if (components[ci].id == id && inScan[ci] < 0) {
                    found = ci;
                    break;
                }
            }
            if (found < 0 || std::find(inScan, inScan + i, found) != inScan + i)
                return false;
            inScan[i] = found;
            Component &component = components[found];
            component.dcTable = p[2 + 2 * i] >> 4;
            component.acTable = p[2 + 2 * i] & 0x0F;
            blocks += component.h * component.v;
        }
        if (n > 1 && blocks > kMaxBlocksInMcu)
            return false;
        const int ss = p[1 + 2 * n];
        const int se = p[2 + 2 * n];
        const int ah = p[3 + 2 * n] >> 4;
        const int al = p[3 + 2 * n] & 0x0F;
        if (progressive && !progressionFits(ss, se, ah, al, n))
            return false;
        lastScanWork = 0;
        for (int i = 0; i < n; ++i)
            lastScanWork += componentBlocks(components[inScan[i]]) * visitsPerBlock(ss, se, ah);
        for (int i = 0; i < n; ++i) {
            Component &component = components[inScan[i]];
            // The quantisation table is taken when a component's first scan starts.
            if (!component.quantTaken) {
                if (component.quant >= kTables || !quantDefined[component.quant])
                    return false;
                component.quantTaken = true;
            }
            // An arithmetic-coded picture uses no Huffman table; the ones
            // its scans name are held to the sequential rule.
            const bool huffmanProgressive = progressive && !arithmetic;
            const bool needDc = !huffmanProgressive || (ss == 0 && ah == 0);
            const bool needAc = !huffmanProgressive || ss != 0;
            if (needDc && !usable(dcTables, component.dcTable, true))
                return false;
            if (needAc && !usable(acTables, component.acTable, false))
                return false;
        }
        return true;
    }

    // What the decoder does for the last scan, in coefficient visits.
    qint64 lastScanWork = 0;

private:
    static constexpr int kMaxComponents = JpegStructure::kMaxComponents;
    static constexpr int kTables = 4;
    static constexpr int kMaxBlocksInMcu = 10;

    struct Component
    {
        int id = 0;
        int h = 1;
        int v = 1;
        int quant = 0;
        int dcTable = 0;
        int acTable = 0;
        bool quantTaken = false;
    };

    struct HuffmanTable
    {
        bool defined = false;
        bool codesFit = true;
        bool dcSymbols = true;
    };

    // A component's blocks as the decoder holds them: across and down,
    // each rounded up to a whole multiple of its sampling factors.
    qint64 componentBlocks(const Component &component) const
    {
        constexpr qint64 kBlockSide = 8;
        const auto roundedUp = [](qint64 value, qint64 step) { return (value + step - 1) / step * step; };
        const qint64 across = (width * component.h + maxH * kBlockSide - 1) / (maxH * kBlockSide);
        const qint64 down = (height * component.v + maxV * kBlockSide - 1) / (maxV * kBlockSide);
        return roundedUp(across, component.h) * roundedUp(down, component.v);
    }

    // Coefficients the decoder looks at in each block of a scan whatever the
    // data holds. A Huffman scan that refines AC coefficients walks every
    // position of its band in every block, even through a run of empty
    // blocks; arithmetic coding can give a whole band in a fraction of a
    // bit, so every AC scan it codes counts its band. Other scans cost a
    // step a block, and what their data spells out is bounded by its bytes.
    qint64 visitsPerBlock(int ss, int se, int ah) const
    {
        if (!progressive)
            return arithmetic ? 64 : 1;
        if (ss == 0)
            return 1;
        const qint64 band = se - ss + 1;
        return arithmetic || ah > 0 ? band : 1;
    }

    // Canonical codes of these lengths leave the all-ones code unused.
    static bool codesFit(const quint8 *counts)
    {
        qint64 code = 0;
        bool started = false;
        for (int length = 1; length <= 16; ++length) {
            started = started || counts[length - 1] > 0;
            if (!started)
                continue;
            code += counts[length - 1];
            if (code >= (qint64(1) << length))
                return false;
            code <<= 1;
        }
        return true;
    }

    static bool progressionFits(int ss, int se, int ah, int al, int componentsInScan)
    {
        if (ss == 0 ? se != 0 : (ss > se || se > 63 || componentsInScan != 1))
            return false;
        return (ah == 0 || al == ah - 1) && al <= 13;
    }

    // In sequential pictures the standard tables stand in for missing
    // tables 0 and 1, as in Motion JPEG.
    bool usable(const HuffmanTable *tables, int slot, bool dc) const
    {
        if (slot >= kTables)
            return false;
        const HuffmanTable &table = tables[slot];
        if (!table.defined)
            return (!progressive || arithmetic) && slot < 2;
        return table.codesFit && (!dc || table.dcSymbols);
    }

    Component components[kMaxComponents];
    int componentCount = 0;
    int maxH = 1;
    int maxV = 1;
    qint64 width = 0;
    qint64 height = 0;
    bool progressive = false;
    bool arithmetic = false;
    bool quantDefined[kTables] = {false, false, false, false};
    HuffmanTable dcTables[kTables];
    HuffmanTable acTables[kTables];
};

// The orientation an Exif segment's body (after "Exif\0\0": a TIFF header
// and its first directory) gives; 0 when it gives none.
int exifOrientation(const quint8 *tiff, int size)
{
    if (size < 8)
        return 0;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 0;
    const auto u16 = [tiff, little](qint64 at) {
        return little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
    };
    const auto u32 = [&u16, little](qint64 at) {
        const quint32 first = quint32(u16(at));
        const quint32 second = quint32(u16(at + 2));
        return little ? first | (second << 16) : (first << 16) | second;
    };
    if (u16(2) != 42)
        return 0;
    const qint64 directory = u32(4);
    if (directory + 2 > size)
        return 0;
    const int entries = u16(directory);
    constexpr int kOrientationTag = 0x0112;
    constexpr int kShort = 3;
    for (int i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + qint64(12) * i;
        if (entry + 12 > size)
            return 0;
        if (u16(entry) == kOrientationTag) {
            const int value = u16(entry + 8);
            return u16(entry + 2) == kShort && value >= 1 && value <= 8 ? value : 0;
        }
    }
    return 0;
}

// Markers the decoder takes between segments; any other ends its reading.
bool isKnownSegment(quint8 m)
{
    return (m >= 0xC0 && m <= 0xCF && m != 0xC8) || (m >= 0xDA && m <= 0xDD) || (m >= 0xE0 && m <= 0xEF)
           || m == 0xFE;
}

bool isFrameMarker(quint8 m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}
} // namespace

bool JpegStructure::progressive() const
{
    return frameMarker == 0xC2 || frameMarker == 0xC6 || frameMarker == 0xCA || frameMarker == 0xCE;
}

bool JpegStructure::arithmetic() const
{
    return frameMarker >= 0xC9 && frameMarker <= 0xCF && frameMarker != 0xCC;
}

bool JpegStructure::keepsCoefficients() const
{
    return progressive() || firstScanComponents < components;
}

qint64 JpegStructure::coefficientBytes() const
{
    constexpr qint64 kBlockSide = 8;
    constexpr qint64 kBlockBytes = 64 * 2;
    const int count = qMin(components, kMaxComponents);
    int maxH = 1;
    int maxV = 1;
    for (int i = 0; i < count; ++i) {
        maxH = qMax(maxH, sampling[size_t(i)].h);
        maxV = qMax(maxV, sampling[size_t(i)].v);
    }
    const auto roundedUp = [](qint64 value, qint64 step) { return (value + step - 1) / step * step; };
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        const JpegSampling &c = sampling[size_t(i)];
        const qint64 across = (qint64(width) * c.h + maxH * kBlockSide - 1) / (maxH * kBlockSide);
        const qint64 down = (qint64(height) * c.v + maxV * kBlockSide - 1) / (maxV * kBlockSide);
        bytes += roundedUp(across, c.h) * roundedUp(down, c.v) * kBlockBytes;
    }
    return bytes;
}

bool JpegStructure::embeddableInPdf() const
{
    const bool huffman = frameMarker == 0xC0 || frameMarker == 0xC1 || frameMarker == 0xC2;
    return complete && huffman && precision == 8 && width > 0 && height > 0 && width <= kMaxJpegSide
           && height <= kMaxJpegSide && (components == 1 || components == 3 || components == 4);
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

    DecoderRules rules;
    std::vector<quint8> segment;
    int frames = 0;
    bool sawApp1 = false;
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
            info.complete = frames == 1 && info.scans > 0;
            return info;
        }
        if (!isKnownSegment(marker))
            return info;

        const bool metadata = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
        if (metadata && ++info.segments > kMaxJpegSegments) {
            info.tooManySegments = true;
            return info;
        }
        quint8 lengthBytes[2];
        if (!source->read(lengthBytes, 2))
            return info;
        const int length = be16(lengthBytes);
        if (length < 2)
            return info;
        segment.resize(size_t(length - 2));
        if (!source->read(segment.data(), int(segment.size())))
            return info;
        const quint8 *p = segment.data();
        const int size = int(segment.size());

        if (isFrameMarker(marker)) {
            info.frameMarker = marker;
            if (++frames > 1 || !rules.frame(p, size, info))
                return info;
        } else if (marker == 0xC4) {
            if (!rules.huffmanTables(p, size))
                return info;
        } else if (marker == 0xDB) {
            if (!rules.quantTables(p, size))
                return info;
        } else if (marker == 0xCC) {
            if (!DecoderRules::arithmeticConditioning(p, size))
                return info;
        } else if (marker == 0xDD) {
            if (size != 2)
                return info;
        } else if (marker == 0xE1) {
            // Decoders that turn the page read the first APP1 segment only.
            if (info.scans > 0 || sawApp1)
                continue;
            sawApp1 = true;
            const bool exif = size >= 6 && std::memcmp(p, "Exif\0\0", 6) == 0;
            const int orientation = exif ? exifOrientation(p + 6, size - 6) : 0;
            if (orientation > 0)
                info.orientation = orientation;
        } else if (marker == 0xE0 || marker == 0xEE) {
            // The decoder settles colour and density from the segments before
            // the first scan, and takes one only when it holds all its fields.
            if (info.scans > 0)
                continue;
            if (marker == 0xE0 && size >= kJfifSize && std::memcmp(p, "JFIF\0", 5) == 0) {
                info.densityUnit = p[7];
                info.xDensity = be16(p + 8);
                info.yDensity = be16(p + 10);
            } else if (marker == 0xEE && size >= kAdobeSize && std::memcmp(p, "Adobe", 5) == 0) {
                info.adobe = true;
            }
        } else if (marker == 0xDA) {
            // Known before its data is walked: the file is refused whatever follows.
            if (info.scans == kMaxJpegScans) {
                info.tooManyScans = true;
                return info;
            }
            if (frames != 1 || !rules.scan(p, size))
                return info;
            if (info.scans == 0)
                info.firstScanComponents = p[0];
            info.scanWork += rules.lastScanWork;
            if (!source->nextMarkerAfterScan(marker))
                return info;
            ++info.scans;
            haveMarker = true;
        }
    }
}

QSize frameSize(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const quint8 *>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return QSize();
    qsizetype at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF)
            return QSize();
        const quint8 marker = data[at + 1];
        if (marker == 0xFF) { // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return QSize(); // a scan or an end before any frame header
        const int length = be16(data + at + 2);
        if (length < 2 || at + 2 + length > size)
            return QSize();
        if (isFrameMarker(marker)) {
            if (length < 8)
                return QSize();
            // Precision, then height and width; a height of 0 (given later
            // by a DNL segment) is left to the caller's full decode.
            const QSize stored(be16(data + at + 7), be16(data + at + 5));
            return stored.isEmpty() ? QSize() : stored;
        }
        at += 2 + length;
    }
    return QSize();
}

} // namespace picconv
