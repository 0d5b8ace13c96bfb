// A digest of the inputs a fuzz target runs, so that two runs of the test
// command's fixed fuzzing can be compared: a time-based seed, inputs taken in
// another order or mutations that follow addresses give another digest, while
// the counts printed stay the same.
//
// Every target is linked with this file and with
// -Wl,--wrap=LLVMFuzzerTestOneInput: libFuzzer calls the wrapper below, which
// hands each input on to the target's own function. When KIV_FUZZ_INPUT_DIGEST
// names a file, the wrapper keeps a running FNV-1a digest of every input (its
// length, then its bytes) and writes it there at exit with the number of
// inputs, as "<16 hex digits> <count>".
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {
constexpr uint64_t kOffsetBasis = 14695981039346656037ULL;
constexpr uint64_t kPrime = 1099511628211ULL;

struct InputDigest
{
    const char *file = nullptr;
    uint64_t hash = kOffsetBasis;
    uint64_t count = 0;

    void add(const uint8_t *bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= kPrime;
        }
    }
};

InputDigest &digest()
{
    static InputDigest state;
    return state;
}

void writeDigest()
{
    const InputDigest &d = digest();
    if (FILE *out = std::fopen(d.file, "w")) {
        std::fprintf(out, "%016llx %llu\n", static_cast<unsigned long long>(d.hash),
                     static_cast<unsigned long long>(d.count));
        std::fclose(out);
    }
}

bool digestWanted()
{
    static const bool wanted = [] {
        const char *file = std::getenv("KIV_FUZZ_INPUT_DIGEST");
        if (!file || !*file)
            return false;
        digest().file = file;
        std::atexit(writeDigest);
        return true;
    }();
    return wanted;
}
} // namespace

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (digestWanted()) {
        InputDigest &d = digest();
        uint8_t length[8];
        for (int i = 0; i < 8; ++i)
            length[i] = uint8_t(uint64_t(size) >> (8 * i));
        d.add(length, sizeof length);
        d.add(data, size);
        ++d.count;
    }
    return __real_LLVMFuzzerTestOneInput(data, size);
}
