// Feeds arbitrary bytes to the frame reader in pieces whose sizes come from
// the input itself, with a small file limit, and checks its invariants.
#include "kivmfpframe.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t step = size_t(data[0] % 17) + 1;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const qint64 len = qint64(size - 1);

    KivMfpFrameReader reader(4096);
    quint64 sunk = 0;
    if (data[0] & 0x80)
        reader.setFileSink([&](const char *, qint64 n) {
            sunk += quint64(n);
            return true;
        });
    qint64 pos = 0;
    int guard = 0;
    while (pos < len && ++guard < 1 << 20) {
        const qint64 piece = qMin<qint64>(qint64(step), len - pos);
        qint64 used = 0;
        const auto r = reader.feed(bytes + pos, piece, &used);
        if (used < 0 || used > piece)
            abort();
        pos += used;
        if (r == KivMfpFrameReader::Result::FrameDone) {
            if (quint64(reader.jsonBytes().size()) + reader.fileSize() + 14 != reader.totalLength())
                abort();
            if (reader.fileSize() > 4096)
                abort();
            (void)reader.toMessage();
        } else if (r == KivMfpFrameReader::Result::Error) {
            reader.reset();
        } else if (used == 0) {
            abort(); // NeedMore must consume what it was given
        }
    }
    (void)sunk;
    return 0;
}
