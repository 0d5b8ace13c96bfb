// Decodes whole pictures through the program's one picture reader, as its
// paths do: the first pages of a file, each at the reductions of the page
// list, the viewer and OCR, and at full size (in every matrix layout) where
// the page is small. The run's allocation limit stands for what a path may
// hold: a page decoded at full size only to be reduced, or held in a wider
// format than the program keeps, goes past it when a small file claims a
// large page. What the reader gives is what it promised: a refusal with a
// reason, or a page of the upright size (a JPEG's stored size turned as its
// Exif orientation asks) reduced by the factor, in the layout asked for. The reader decodes on the calling thread only: work
// handed to another thread (Qt's thread pool, OpenCV's) would make the
// coverage that guides the mutations follow the threads' timing, so that
// the fixed run would not be fixed on a loaded machine.
#include "mainwindow/pageReduction.h"
#include "picConvert/pictureReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>
#include <opencv2/core.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <spdlog/spdlog.h>

namespace {
using picconv::PictureReader;

// Pages decoded per file.
constexpr int kMaxPages = 4;
// Full-size reads only for pages up to an A4 page at 400 dpi: a larger page
// held at full size is beyond the run's allocation limit even when a reader
// holds it once, 8 bits a sample (as a PDF join does).
constexpr qint64 kFullSizePixels = qint64(1) << 24;
// Stored pixels decoded per input, so that a file of large pages stays a
// matter of seconds; the reads that hold the most come first (the viewer,
// the page list, OCR).
constexpr qint64 kInputPixels = qint64(1) << 30;
// What OCR recognises of a page (ocrGenerator.cpp).
constexpr qint64 kRecognisedPixels = 40000000;
// The page list's reductions before it holds the pages to its byte budget:
// a flatbed scan or a file opened from disk, a feeder scan at 1200 dpi, and
// the list-only loader.
constexpr int kListedRule = 1;
constexpr int kFeederRule = 3;
constexpr int kListOnlyRule = 15;

const QString &inputPath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input"));
    return path;
}

[[noreturn]] void broken(int page, int factor, const char *what)
{
    fprintf(stderr, "page %d reduced by %d: %s\n", page + 1, factor, what);
    abort();
}

bool sizeAsPromised(const QSize &got, const QSize &upright, int factor)
{
    return got == QSize(qMax(1, upright.width() / factor), qMax(1, upright.height() / factor));
}

bool layoutAsAsked(const cv::Mat &page, PictureReader::Matrix layout)
{
    const int channels = page.channels();
    switch (layout) {
    case PictureReader::Matrix::Colour:
        return page.type() == CV_8UC3;
    case PictureReader::Matrix::AnyColour:
        return page.depth() == CV_8U && (channels == 1 || channels == 3);
    case PictureReader::Matrix::Unchanged:
        break;
    }
    return (page.depth() == CV_8U || page.depth() == CV_16U) && (channels == 1 || channels == 3 || channels == 4);
}

// One read a path makes: a picture, or a matrix in a layout.
struct Read
{
    int factor;
    bool matrix;
    PictureReader::Matrix layout;

    int key() const { return factor * 8 + (matrix ? 1 + int(layout) : 0); }
};

class PageReads
{
public:
    PageReads(PictureReader &reader, int index, qint64 &budget) : reader_(reader), index_(index), budget_(budget)
    {
        stored_ = reader.pageSize(index);
        upright_ = reader.uprightSize(index);
    }

    void run(const Read &read)
    {
        const qint64 pixels = qint64(stored_.width()) * stored_.height();
        if (done_.contains(read.key()) || pixels > budget_)
            return;
        done_.append(read.key());
        budget_ -= pixels;
        if (read.matrix)
            checkMatrix(read);
        else
            checkImage(read.factor);
    }

private:
    void checkImage(int factor)
    {
        const QImage page = reader_.readImage(index_, factor);
        if (page.isNull()) {
            if (reader_.refusal().isEmpty())
                broken(index_, factor, "no picture and no reason");
        } else if (!sizeAsPromised(page.size(), upright_, factor)) {
            broken(index_, factor, "picture of another size");
        }
    }

    void checkMatrix(const Read &read)
    {
        const cv::Mat page = reader_.readMatrix(index_, read.factor, read.layout);
        if (page.empty()) {
            if (reader_.refusal().isEmpty())
                broken(index_, read.factor, "no matrix and no reason");
            return;
        }
        if (!sizeAsPromised(QSize(page.cols, page.rows), upright_, read.factor))
            broken(index_, read.factor, "matrix of another size");
        if (!layoutAsAsked(page, read.layout))
            broken(index_, read.factor, "matrix of another layout");
    }

    PictureReader &reader_;
    const int index_;
    qint64 &budget_;
    QSize stored_;
    QSize upright_;
    QVector<int> done_;
};

// The process's threads: the fuzzer's own are there before the first input;
// a thread pool keeps its threads a while after their work.
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// The input's reads, each checked.
void readInput()
{
    PictureReader reader(inputPath());
    if (!reader.open()) {
        if (reader.refusal().isEmpty())
            broken(-1, 1, "refused without a reason");
        return;
    }
    const int pages = reader.pageCount();
    if (pages < 1)
        broken(-1, 1, "opened without pages");
    QVector<QSize> listed;
    for (int i = 0; i < qMin(pages, kivpages::kMaxShownPages); ++i) {
        if (reader.pageSize(i).isEmpty())
            broken(i, 1, "opened with an empty page");
        listed.append(reader.pageSize(i));
    }

    using M = PictureReader::Matrix;
    qint64 budget = kInputPixels;
    for (int i = 0; i < qMin(pages, kMaxPages); ++i) {
        const QSize stored = reader.pageSize(i);
        PageReads reads(reader, i, budget);
        reads.run({picconv::reductionToFit(stored, kivpages::kMaxShownPixels), false, M::Colour});
        reads.run({kivpages::listedReduction(kListedRule, listed, true), true, M::Colour});
        reads.run({picconv::reductionToFit(stored, kRecognisedPixels), false, M::Colour});
        reads.run({kivpages::listedReduction(kListOnlyRule, listed, true), true, M::AnyColour});
        reads.run({kivpages::listedReduction(kFeederRule, listed, true), true, M::Colour});
        if (qint64(stored.width()) * stored.height() <= kFullSizePixels) {
            reads.run({1, false, M::Colour});
            for (M layout : {M::Colour, M::AnyColour, M::Unchanged})
                reads.run({1, true, layout});
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    spdlog::set_level(spdlog::level::off);
    // One core per target, as the fuzz step counts them.
    cv::setNumThreads(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int threadsBefore = threadCount();
    QFile file(inputPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        abort();
    file.close();
    readInput();
    if (threadCount() > threadsBefore)
        broken(-1, 1, "work handed to another thread");
    return 0;
}
