/*
 * Opens readers for a scan's files and decodes the pages to show. open() must come first: it fills
 * the size lists that shownCount() and read() check their indexes against. A TIFF keeps one reader
 * for all its pages, while each picture file gets a reader of its own.
 */
#include "scanPages.h"

#include "mainwindow/pageReduction.h"
#include "picConvert/pictureReader.h"


namespace kivpages {

ScanPages::ScanPages(const QVector<QString> &files, bool tiff) : files(files), tiff(tiff) {}

ScanPages::~ScanPages() = default;

bool ScanPages::open()
{
    readers.clear();
    sizes.clear();
    listed.clear();
    failed.clear();
    refusedAsTooLarge = false;
    // A TIFF's page count is known only once its header has been read.
    count = tiff ? 0 : int(files.size());
    const int readersNeeded = tiff ? qMin(1, int(files.size())) : qMin(count, kMaxShownPages);
    for (int i = 0; i < readersNeeded; ++i) {
        readers.push_back(std::make_unique<picconv::PictureReader>(files.at(i)));
        readers.back()->setPageNeed(picconv::PageNeed::Reduced);
        if (!readers.back()->open()) {
            failed = files.at(i);
            refusedAsTooLarge = readers.back()->tooLarge();
            return false;
        }
        if (!tiff) {
            sizes.append(readers.back()->pageSize(0));
            listed.append(readers.back()->uprightSize(0));
        }
    }
    if (tiff && !readers.empty()) {
        count = readers.front()->pageCount();
        for (int i = 0; i < qMin(count, kMaxShownPages); ++i) {
            sizes.append(readers.front()->pageSize(i));
            // TIFF pages list their stored size, while picture files list their upright size.
            listed.append(sizes.last());
        }
    }
    return true;
}

QString ScanPages::file(int index) const
{
    return tiff ? files.value(0) : files.value(index);
}

cv::Mat ScanPages::read(int index, int factor)
{
    if (index < 0 || index >= shownCount())
        return cv::Mat();
    // Cleared first so that tooLarge() speaks only of this read.
    refusedAsTooLarge = false;
    if (tiff) {
        const cv::Mat page = readers.front()->readMatrix(index, factor, picconv::PictureReader::Matrix::AnyColour);
        refusedAsTooLarge = page.empty() && readers.front()->tooLarge();
        return page;
    }
    std::unique_ptr<picconv::PictureReader> &reader = readers.at(size_t(index));
    if (!reader)
        return cv::Mat();
    const cv::Mat page = reader->readMatrix(0, factor, picconv::PictureReader::Matrix::Colour);
    refusedAsTooLarge = page.empty() && reader->tooLarge();
    // Releasing the reader frees its file, so reading the same index again returns an empty
    // matrix.
    reader.reset();
    return page;
}

} // namespace kivpages
