// tiffCovert: TIFF pages into JPEG files, and single pages for display.
#include "tiffCovert.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "jpegOutput.h"
#include "pictureReader.h"
#include "stagedFile.h"
#include "tiffCovertSupport.h"
#include "common/wekcommon.h"

#include <QImageWriter>
#include <functional>
#include <vector>

using picconv::suffixOf;

namespace {
constexpr int kJpegPageQuality = 100;
const QString kTiffSuffix = QStringLiteral("tif");

bool isOneTiff(const QVector<QString> &srcPaths)
{
    if (srcPaths.isEmpty()) {
        KIV_LOG_ERROR("src path is empty");
        return false;
    }
    if (suffixOf(srcPaths.first()) != kTiffSuffix) {
        KIV_LOG_ERROR("not support");
        return false;
    }
    if (srcPaths.size() != 1) {
        KIV_LOG_ERROR("support one tif");
        return false;
    }
    return true;
}

// A page JPEG cannot hold is refused from its header, before anything is
// decoded: its writer would fail only after the whole page was read.
bool fitsJpeg(const picconv::PictureReader &pages, const QString &src)
{
    for (int i = 0; i < pages.pageCount(); ++i) {
        const QString beyond = picconv::jpegOutputRefusal(pages.pageSize(i));
        if (!beyond.isEmpty()) {
            KIV_LOG_ERROR("{}: page {} is {}", src, i + 1, beyond);
            return false;
        }
    }
    return true;
}

// covertTiffToJpg's work; `stopRequested` ends it before the next page.
bool splitTiffPages(const QVector<QString> &srcPaths, QVector<QString> &dstPaths,
                    const std::function<bool()> &stopRequested)
{
    if (!isOneTiff(srcPaths))
        return false;
    const QString src = srcPaths.first();
    // Read as what it holds, within the bounds of one file.
    picconv::PictureReader tiff(src);
    if (!tiff.open()) {
        KIV_LOG_ERROR("read pic file fail path is {}", src);
        return false;
    }
    const int count = tiff.pageCount();
    KIV_LOG_INFO("read pic success counts is {}", count);
    if (!fitsJpeg(tiff, src))
        return false;

    // Every page is written aside first; the pages take their names only
    // when all of them are complete, and all together.
    const QString stem = picconv::outputStem(src);
    std::vector<picconv::StagedFile> staged;
    QVector<QString> names;
    for (int i = 0; i < count; ++i) {
        if (stopRequested())
            return false;
        const QImage page = tiff.readImage(i);
        if (page.isNull()) {
            KIV_LOG_ERROR("read {} pic ret null: {}", i + 1, tiff.refusal());
            return false;
        }
        const QString name = stem + QLatin1Char('_') + QString::number(i + 1) + QLatin1String(".jpg");
        picconv::StagedFile file(name);
        if (!file.create())
            return false;
        QImageWriter writer(file.workPath(), "jpg");
        writer.setQuality(kJpegPageQuality);
        if (!writer.write(page)) {
            KIV_LOG_ERROR("save {} fail: {}", name, writer.errorString());
            return false;
        }
        staged.push_back(std::move(file));
        names.append(name);
    }
    if (!picconv::commitAll(staged))
        return false;
    KIV_LOG_INFO("tif to jpg success {}", names.size());
    dstPaths += names;
    return true;
}

// getTiffSinglePic's work.
QImage tiffSinglePage(const QString &path, int index, bool readAll)
{
    KIV_LOG_INFO("suffix is {}", suffixOf(path));
    KIV_LOG_INFO("need get pic item is {}", index);
    if (suffixOf(path) != kTiffSuffix) {
        KIV_LOG_ERROR("not support");
        return QImage();
    }
    if (wekCommon::isLoongarch()) {
        KIV_LOG_INFO("is loongarch skip");
        return QImage();
    }
    picconv::PictureReader tiff(path);
    if (!tiff.open()) {
        KIV_LOG_ERROR("read pic file fail");
        return QImage();
    }
    const int count = tiff.pageCount();

    if (!readAll) {
        if (index < 0 || index >= count)
            return QImage();
        const QImage page = tiff.readImage(index);
        if (page.isNull())
            KIV_LOG_ERROR("read {} pic ret null: {}", index + 1, tiff.refusal());
        return page;
    }

    // Every page is read; a picture comes back only when exactly one page
    // was readable. One page is held at a time.
    QImage only;
    int readable = 0;
    for (int i = 0; i < count && readable < 2; ++i) {
        QImage page = tiff.readImage(i);
        if (page.isNull())
            continue;
        ++readable;
        only = page;
    }
    return readable == 1 ? only : QImage();
}

// getTiffVecQimage's work.
QVector<QImage> tiffPages(const QString &path)
{
    QVector<QImage> pages;
    if (suffixOf(path) != kTiffSuffix) {
        KIV_LOG_ERROR("not support");
        return pages;
    }
    if (wekCommon::isLoongarch()) {
        KIV_LOG_INFO("loongarh64 skip....");
        return pages;
    }
    picconv::PictureReader tiff(path);
    if (!tiff.open()) {
        KIV_LOG_ERROR("read pic file {} fail", path);
        return pages;
    }
    for (int i = 0; i < tiff.pageCount(); ++i)
        pages.append(tiff.readImage(i));
    return pages;
}
} // namespace

bool tiffCovert::covertTiffToJpg(QVector<QString> srcPaths, QVector<QString> &dstPaths)
{
    // A page that cannot be had (memory that ran out included) fails the
    // split like one that does not read: no page is left behind.
    bool split = false;
    kivguard::guarded("tiff to jpg", [&] {
        split = splitTiffPages(srcPaths, dstPaths, [this] { return stopRequested(); });
        return split;
    });
    return split;
}

QImage tiffCovert::getTiffSinglePic(QString path, int index, bool readAll)
{
    QImage page;
    kivguard::guarded("tiff page", [&] {
        page = tiffSinglePage(path, index, readAll);
        return true;
    });
    return page;
}

QVector<QImage> tiffCovert::getTiffVecQimage(QString path)
{
    QVector<QImage> pages;
    if (!kivguard::guarded("tiff pages", [&] {
            pages = tiffPages(path);
            return true;
        }))
        pages.clear();
    return pages;
}
