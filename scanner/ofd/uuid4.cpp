/*
 * Produces identifiers from a xorshift128+ generator whose two 64-bit state words are shared by
 * all callers under one mutex. uuid4_init seeds them, and each uuid4_generate advances them twice.
 */
#include "uuid4.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::mutex stateMutex;
uint64_t state[2] = {0, 0};

uint64_t xorshift128plus()
{
    uint64_t x = state[0];
    const uint64_t y = state[1];
    state[0] = y;
    // The shifts 23, 18 and 5 mix the words, and the returned sum is the new second word plus the
    // old one.
    x ^= x << 23;
    state[1] = x ^ y ^ (x >> 18) ^ (y >> 5);
    return state[1] + y;
}

} // namespace

int uuid4_init()
{
    FILE *random = std::fopen("/dev/urandom", "rb");
    if (!random)
        return -1;
    unsigned char bytes[16];
    const size_t count = std::fread(bytes, 1, sizeof bytes, random);
    std::fclose(random);
    if (count != sizeof bytes)
        return -1;
    std::lock_guard<std::mutex> lock(stateMutex);
    std::memcpy(&state[0], bytes, 8);
    std::memcpy(&state[1], bytes + 8, 8);
    return 0;
}

// The two outputs give 16 bytes, lowest byte first. Each 'x' or 'y' in the template takes the next
// nibble, low half before high, and the '4' is copied. A 'y' keeps only two bits and becomes 8, 9,
// a or b.
void uuid4_generate(char *dst)
{
    static const char kTemplate[] = "xxxxxxxxxxxx4xxxyxxxxxxxxxxxxxxx";
    static const char kHex[] = "0123456789abcdef";
    unsigned char bytes[16];
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        const uint64_t words[2] = {xorshift128plus(), xorshift128plus()};
        for (int w = 0; w < 2; ++w)
            for (int b = 0; b < 8; ++b)
                bytes[w * 8 + b] = static_cast<unsigned char>(words[w] >> (8 * b));
    }
    int nibbleIndex = 0;
    for (const char *t = kTemplate; *t; ++t, ++dst) {
        if (*t != 'x' && *t != 'y') {
            *dst = *t;
            continue;
        }
        const unsigned char byte = bytes[nibbleIndex / 2];
        const int nibble = (nibbleIndex % 2 == 0) ? (byte & 0x0f) : (byte >> 4);
        ++nibbleIndex;
        *dst = (*t == 'x') ? kHex[nibble] : "89ab"[nibble & 0x3];
    }
    *dst = '\0';
}
