/*
 * Writes a stream of fixed-size blocks to numbered page files on its own thread while the caller
 * fills the next block. submit moves the filled block to queued_ and takes one from free_; run
 * writes each queued block outside the lock and returns it to free_. Both sides share mutex_ and
 * one condition variable that is woken on every change.
 */
#include "pagewriter.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Four blocks in all, the one being filled and three spares, so at most three 1 MiB blocks wait or
// are written while the fourth fills.
constexpr int PoolBlocks = 4;
} // namespace

PageWriter::PageWriter(const QString &folder) : folder_(folder)
{
    current_.bytes.assign(BlockBytes, 0);
    for (int i = 1; i < PoolBlocks; ++i)
        free_.push_back(Block{std::vector<char>(BlockBytes, 0), 0, false});
    thread_ = std::thread([this] { run(); });
}

PageWriter::~PageWriter()
{
    finish();
}

bool PageWriter::submit(bool endsPage)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits while every spare block is queued or being written; a failure also wakes it, so it
    // returns false instead of waiting.
    changed_.wait(lock, [this] { return !free_.empty() || failed_; });
    if (failed_)
        return false;
    current_.endsPage = endsPage;
    queued_.push_back(std::move(current_));
    current_ = std::move(free_.back());
    free_.pop_back();
    current_.fill = 0;
    changed_.notify_all();
    return true;
}

bool PageWriter::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
    if (out_ >= 0) {
        ::close(out_);
        out_ = -1;
    }
    return !failed_;
}

void PageWriter::run()
{
    for (;;) {
        Block block;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !queued_.empty() || done_; });
            // With done_ set, run leaves only once the queue is empty, so finish still waits for
            // every queued block to be written.
            if (queued_.empty())
                return;
            block = std::move(queued_.front());
            queued_.pop_front();
        }
        const bool ok = writeBlock(block);
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = failed_ || !ok;
        free_.push_back(std::move(block));
        changed_.notify_all();
    }
}

bool PageWriter::writeBlock(const Block &block)
{
    if (out_ < 0) {
        const QString path = QDir(folder_).filePath(QStringLiteral("page_%1.jpg").arg(++page_));
        out_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out_ < 0)
            return false;
    }
    // A write may take fewer bytes than asked; the loop resumes at done, and retries when a signal
    // interrupts it.
    for (size_t done = 0; done < block.fill;) {
        const ssize_t n = ::write(out_, block.bytes.data() + done, block.fill - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    if (block.endsPage) {
        ::close(out_);
        out_ = -1;
    }
    return true;
}
