#ifndef SCANPAGES_H
#define SCANPAGES_H

#include <QSize>
#include <QString>
#include <QVector>
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

namespace picconv {
class PictureReader;
}

namespace kivpages {

// The pages of a scan's produced files as the page list reads them: every
// page of one TIFF, or the first page of each picture file. All headers are
// read first (the reduction follows the sizes they hold), then the pages are
// decoded one at a time.
class ScanPages
{
public:
    // tiff: the pages of files.first(); otherwise the first page of each file.
    ScanPages(const QVector<QString> &files, bool tiff);
    ~ScanPages();
    ScanPages(const ScanPages &) = delete;
    ScanPages &operator=(const ScanPages &) = delete;

    // Reads the headers of the pages to be shown (at most kMaxShownPages);
    // false when one cannot be read, or is refused, and failedFile() names
    // its file.
    bool open();
    const QString &failedFile() const { return failed; }
    // Whether the last open() or read() failed for a picture too large to
    // read (PictureReader::tooLarge).
    bool tooLarge() const { return refusedAsTooLarge; }
    // Pages of the scan, shown or not.
    int pageCount() const { return count; }
    int shownCount() const { return int(sizes.size()); }
    // Stored sizes of the pages to be shown, as their headers give them.
    const QVector<QSize> &shownSizes() const { return sizes; }
    // Page `index`'s size in its file as the page list shows the page.
    QSize listedSize(int index) const { return listed.value(index); }
    // The file that holds page `index`.
    QString file(int index) const;
    // Page `index` reduced by factor: BGR, or grey as a TIFF stores it. Empty
    // when it does not decode. A picture file's reader goes with its page.
    cv::Mat read(int index, int factor);

private:
    QVector<QString> files;
    bool tiff;
    std::vector<std::unique_ptr<picconv::PictureReader>> readers;
    QVector<QSize> sizes;
    QVector<QSize> listed;
    int count = 0;
    QString failed;
    bool refusedAsTooLarge = false;
};

} // namespace kivpages

#endif // SCANPAGES_H
