#include "tiffCovert.h"

#include "common/kivLog.h"
#include "pageLimits.h"
#include "tiffCovertSupport.h"

#include <QFile>

namespace picconv {

bool seekPage(QImageReader &reader, int index)
{
    return index >= 0 && (index == reader.currentImageNumber() || reader.jumpToImage(index));
}

int pictureCount(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.imageCount();
}

QImage readBoundedPage(const QString &path, int index)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!seekPage(reader, index))
        return QImage();
    const QSize size = reader.size();
    if (!fitsPixelCap(size)) {
        KIV_LOG_ERROR("page {} size {}x{} refused", index + 1, size.width(), size.height());
        return QImage();
    }
    return reader.read();
}

} // namespace picconv

tiffCovert::tiffCovert(QObject *parent) : QObject(parent) {}

tiffCovert::~tiffCovert() = default;

void tiffCovert::delFiles(QVector<QString> files)
{
    for (const QString &file : files) {
        KIV_LOG_INFO("del src file {}", file);
        if (QFile::exists(file))
            KIV_LOG_INFO("del src file ret {}", QFile::remove(file));
    }
}

bool tiffCovert::picture2Pdf(QVector<QString> srcPaths, QString &dstPath)
{
    Q_UNUSED(srcPaths);
    Q_UNUSED(dstPath);
    return true;
}
