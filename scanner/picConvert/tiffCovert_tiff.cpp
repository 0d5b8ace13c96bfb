// tiffCovert: TIFF pages into JPEG files, and single pages for display.
#include "tiffCovert.h"

#include "common/kivLog.h"
#include "stagedFile.h"
#include "tiffCovertSupport.h"
#include "common/wekcommon.h"

#include <QFile>
#include <QImageWriter>
#include <vector>

using picconv::readBoundedPage;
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
} // namespace

bool tiffCovert::covertTiffToJpg(QVector<QString> srcPaths, QVector<QString> &dstPaths)
{
    if (!isOneTiff(srcPaths))
        return false;
    const QString src = srcPaths.first();
    const int count = picconv::pictureCount(src);
    if (count <= 0) {
        KIV_LOG_ERROR("read pic file fail path is {}", src);
        return false;
    }
    KIV_LOG_INFO("read pic success counts is {}", count);

    // Every page is written aside first; the pages take their names only
    // when all of them are complete.
    const QString stem = picconv::outputStem(src);
    std::vector<picconv::StagedFile> staged;
    QVector<QString> names;
    for (int i = 0; i < count; ++i) {
        const QImage page = readBoundedPage(src, i);
        if (page.isNull()) {
            KIV_LOG_ERROR("read {} pic ret null", i + 1);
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
    for (size_t i = 0; i < staged.size(); ++i) {
        if (!staged[i].commit()) {
            for (size_t done = 0; done < i; ++done)
                QFile::remove(names.at(int(done)));
            return false;
        }
    }
    KIV_LOG_INFO("tif to jpg success {}", names.size());
    dstPaths += names;
    return true;
}

QImage tiffCovert::getTiffSinglePic(QString path, int index, bool readAll)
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
    const int count = picconv::pictureCount(path);
    if (count <= 0) {
        KIV_LOG_ERROR("read pic file fail");
        return QImage();
    }

    if (!readAll) {
        if (index < 0 || index >= count)
            return QImage();
        const QImage page = readBoundedPage(path, index);
        if (page.isNull())
            KIV_LOG_WARN("read {} pic ret null", index + 1);
        return page;
    }

    // Every page is read; a picture comes back only when exactly one page
    // was readable. One page is held at a time.
    QImage only;
    int readable = 0;
    for (int i = 0; i < count && readable < 2; ++i) {
        QImage page = readBoundedPage(path, i);
        if (page.isNull())
            continue;
        ++readable;
        only = page;
    }
    return readable == 1 ? only : QImage();
}

QVector<QImage> tiffCovert::getTiffVecQimage(QString path)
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
    const int count = picconv::pictureCount(path);
    if (count <= 0) {
        KIV_LOG_ERROR("read pic file {} fail", path);
        return pages;
    }
    for (int i = 0; i < count; ++i)
        pages.append(readBoundedPage(path, i));
    return pages;
}
