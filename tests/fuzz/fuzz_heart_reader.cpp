// Feeds the heartbeat reply reader a stream made by repeating the input, up
// to 64 KiB and 2048 pieces whose size comes from the input, and checks that its
// work stays linear in the bytes and that it never holds more than one
// reply; the bytes it looks at are counted by the input it reads from, not by
// the reader. Slowness is this reader's real risk (a peer streaming look-alike
// magics once kept a core busy), so each input also runs under a time limit
// of its own unless the command line gives one.
#include "countingHeartInput.h"
#include "pushScan/tcpHeartReplyReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr int kStreamBytes = 64 * 1024;
constexpr int kMaxFeeds = 2048;
char kTimeoutFlag[] = "-timeout=2";
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static std::vector<char *> args;
    args.assign(*argv, *argv + *argc);
    for (const char *arg : args)
        if (std::strncmp(arg, "-timeout=", 9) == 0)
            return 0;
    args.push_back(kTimeoutFlag);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int piece = int((data[0] | (data[1] << 8)) % (64 * 1024)) + 1;
    const QByteArray unit(reinterpret_cast<const char *>(data + 2), int(size - 2));
    // Short inputs stand for streams of themselves; long ones are fed once.
    const int length = qMin(kStreamBytes, piece * kMaxFeeds);
    const QByteArray stream = unit.repeated(qMax(1, length / unit.size()));

    CountingHeartInput input(8, 32);
    for (int pos = 0; pos < stream.size(); pos += piece) {
        input.append(QByteArray::fromRawData(stream.constData() + pos, qMin(piece, stream.size() - pos)));
        tcpHeartReplyReader::takeReplies(input);
        if (input.held() > tcpHeartReplyReader::kMaxTotal || input.overBudget())
            abort();
    }
    return 0;
}
