#ifndef PAGEWRITER_H
#define PAGEWRITER_H

#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Writes pages to files on a thread of its own, so that a reader hands over
// full blocks and goes back to its socket at once: the reader and the disk
// then work at the same time. Its blocks are made and touched when it is
// made, so no page of them is touched for the first time in a transfer.
class PageWriter
{
public:
    static constexpr size_t BlockBytes = 1 << 20;

    // Pages "page_1.jpg", "page_2.jpg", ... in `folder`.
    explicit PageWriter(const QString &folder);
    ~PageWriter();

    // The block being filled; at most BlockBytes, `fill()` bytes in use.
    char *block() { return current_.bytes.data(); }
    size_t &fill() { return current_.fill; }
    // Hands the block over (its page ends with it when `endsPage`) and
    // takes an empty one, waiting while all are on their way; false once a
    // write has failed.
    bool submit(bool endsPage);
    // Waits until everything is written; false when a write failed.
    bool finish();

private:
    struct Block
    {
        std::vector<char> bytes;
        size_t fill = 0;
        bool endsPage = false;
    };

    void run();
    bool writeBlock(const Block &block);

    QString folder_;
    Block current_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> queued_;
    std::vector<Block> free_;
    bool done_ = false;
    bool failed_ = false;
    int page_ = 0;
    int out_ = -1;
    std::thread thread_;
};

#endif // PAGEWRITER_H
