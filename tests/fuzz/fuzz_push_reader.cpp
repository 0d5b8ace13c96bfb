// Feeds arbitrary bytes to the push frame reader in arrivals whose sizes come
// from the input itself, puts the name it read (and the input read as a name)
// through the push name rule, and checks what both promise: no read past what
// was given, a bounded file length, junk given up past its budget, a name
// that stays a plain, short file name of the output folder, and a waiting
// room's look at the first bytes that agrees with what the reader takes.
#include "kivmfpframe.h"
#include "pushScan/pushScanFrameReader.h"
#include "pushScan/pushScanName.h"

#include <QDateTime>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <spdlog/spdlog.h>

namespace {

const char *const kAllowedExtensions[] = {"jpg", "jpeg", "pdf", "tif", "tiff", "png", "bmp", "ofd"};

bool allowedExtension(const QString &ext)
{
    for (const char *allowed : kAllowedExtensions)
        if (ext.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void checkName(const QString &pushed, const QDateTime &now)
{
    const QString name = pushScanName::outputFileName(pushed, now);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        abort();
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u == '/' || u == '\\' || u < 0x20 || u == 0x7F || c.category() == QChar::Other_Control
            || u == 0x2028 || u == 0x2029 || u == 0x061C || u == 0x200E || u == 0x200F
            || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            abort();
    }
    // Room for the number a name in use gets, within the file system's limit.
    if (QFile::encodeName(pushScanName::numbered(name, pushScanName::kMaxNumber)).size() > pushScanName::kMaxNameBytes)
        abort();
    // Either the pushed name with an allowed type, or the time-stamp name.
    const QString ext = pushScanName::extensionOf(name);
    const QString stamp = pushScanName::timeStampName(now, QString());
    if (!allowedExtension(ext) && name != stamp)
        abort();
    if (ext.contains(QLatin1Char('.')))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // Arrivals of 1..64 bytes, or of the receiver's own first-read size.
    const int step = (data[0] & 0x80) ? pushScanFrameReader::kFirstReadSize : int(data[0] % 64) + 1;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const int len = int(size - 1);
    const QDateTime now(QDate(2024, 5, 6), QTime(7, 8, 9, 10));

    pushScanFrameReader reader;
    qint64 fed = 0;
    for (int pos = 0; pos < len;) {
        const int piece = qMin(step, len - pos);
        int used = -1;
        const auto r = reader.feed(QByteArray::fromRawData(bytes + pos, piece), &used);
        fed += piece;
        pos += piece;
        if (used < 0 || used > piece)
            abort();
        if (reader.junkBytes() > fed)
            abort();
        if (r == pushScanFrameReader::Result::NeedMore) {
            if (used != 0 || reader.junkBytes() > pushScanFrameReader::kJunkBudgetBytes)
                abort();
            continue;
        }
        if (r == pushScanFrameReader::Result::Refused) {
            if (reader.refusal().isEmpty())
                abort();
        } else {
            if (reader.fileBytes() < 0 || quint64(reader.fileBytes()) > KivMfpFrame::MaxFileBytes)
                abort();
            checkName(reader.pushedName(), now);
        }
        break;
    }
    checkName(QString::fromUtf8(bytes, len), now);

    // The first bytes hold a whole head exactly when the reader takes one
    // from them as a single arrival.
    const QByteArray first = QByteArray::fromRawData(bytes, qMin(len, pushScanFrameReader::kFirstReadSize));
    pushScanFrameReader whole;
    int used = 0;
    if (pushScanFrameReader::holdsHead(first) != (whole.feed(first, &used) == pushScanFrameReader::Result::HeadDone))
        abort();
    return 0;
}
