#ifndef HIDDENTEMPORARIES_H
#define HIDDENTEMPORARIES_H

// The hidden temporary files this process is writing beside their targets
// (a conversion's result, a pushed file on its way), known in one table so
// that a signal that ends the process at once can still remove them: the
// table is read without locks or allocation, as a signal handler may.
// A file whose path is too long for the table, or written while the table
// is full, is only removed by its owner.

#include <QString>

namespace hiddenTemporaries {

// Entries, and the longest path an entry holds (in the system's encoding).
inline constexpr int kEntries = 1024;
inline constexpr int kPathBytes = 1024;

// Removes every file in the table now. Async-signal-safe.
void removeAllNow() noexcept;

} // namespace hiddenTemporaries

// One file in the table for as long as this object holds it.
class registeredTemporary
{
public:
    registeredTemporary() = default;
    explicit registeredTemporary(const QString &path) { set(path); }
    ~registeredTemporary() { clear(); }
    registeredTemporary(registeredTemporary &&other) noexcept : entry(other.entry) { other.entry = -1; }
    registeredTemporary &operator=(registeredTemporary &&other) noexcept;
    registeredTemporary(const registeredTemporary &) = delete;
    registeredTemporary &operator=(const registeredTemporary &) = delete;

    // Puts the path in the table (in place of what this object held).
    void set(const QString &path);
    // Takes it out again: the file was named, removed or handed on.
    void clear();

private:
    int entry = -1;
};

#endif // HIDDENTEMPORARIES_H
