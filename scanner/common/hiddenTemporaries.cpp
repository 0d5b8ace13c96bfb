/*
 * Keeps a fixed table of paths that a signal handler can delete without locks. set claims a free
 * slot and writes its path under the slot's version count, clear empties the path and frees the
 * slot, and removeAllNow unlinks every path it copies whole. A registeredTemporary holds at most
 * one slot index, handed over on move.
 */
#include "hiddenTemporaries.h"

#include <QFile>
#include <atomic>
#include <cstring>
#include <unistd.h>

namespace {

// An entry is read like a sequence lock: its count is odd while the path
// changes, so a reader that sees the same even count before and after its
// copy has a whole path.
struct Entry
{
    std::atomic<bool> taken{false};
    std::atomic<unsigned> version{0};
    char path[hiddenTemporaries::kPathBytes];
};

// Zero-initialised as a global: every count starts even and every path empty, so unused slots are
// skipped.
Entry table[hiddenTemporaries::kEntries];

static_assert(std::atomic<unsigned>::is_always_lock_free, "read from a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");

void writePath(Entry &entry, const char *path, size_t length)
{
    entry.version.fetch_add(1, std::memory_order_acq_rel);
    std::atomic_thread_fence(std::memory_order_release);
    std::memcpy(entry.path, path, length);
    entry.path[length] = '\0';
    entry.version.fetch_add(1, std::memory_order_release);
}

} // namespace

void hiddenTemporaries::removeAllNow() noexcept
{
    char path[kPathBytes];
    for (Entry &entry : table) {
        const unsigned before = entry.version.load(std::memory_order_acquire);
        if (before % 2 != 0)
            continue;
        std::memcpy(path, entry.path, sizeof path);
        std::atomic_thread_fence(std::memory_order_acquire);
        // A write began or ended during the copy, so the path may be torn and this slot is left
        // alone.
        if (entry.version.load(std::memory_order_relaxed) != before)
            continue;
        path[kPathBytes - 1] = '\0';
        if (path[0] != '\0')
            ::unlink(path);
    }
}

registeredTemporary &registeredTemporary::operator=(registeredTemporary &&other) noexcept
{
    if (this != &other) {
        clear();
        entry = other.entry;
        other.entry = -1;
    }
    return *this;
}

void registeredTemporary::set(const QString &path)
{
    clear();
    const QByteArray native = QFile::encodeName(path);
    // The bound keeps one byte for the terminator: a 1023-byte path fits, a 1024-byte one does
    // not.
    if (native.isEmpty() || native.size() >= hiddenTemporaries::kPathBytes)
        return;
    for (int i = 0; i < hiddenTemporaries::kEntries; ++i) {
        bool free = false;
        if (table[i].taken.compare_exchange_strong(free, true, std::memory_order_acq_rel)) {
            writePath(table[i], native.constData(), size_t(native.size()));
            entry = i;
            return;
        }
    }
}

void registeredTemporary::clear()
{
    if (entry < 0)
        return;
    // The path is emptied before the slot is freed, so a handler never unlinks a path whose owner
    // has let it go.
    writePath(table[entry], "", 0);
    table[entry].taken.store(false, std::memory_order_release);
    entry = -1;
}
