#include "tiffCovert.h"

#include "common/kivLog.h"
#include "pageLimits.h"
#include "tiffCovertSupport.h"

#include <QFile>

namespace picconv {

QImage readBoundedPage(QImageReader &reader, int index)
{
    if (index < 0 || (index != reader.currentImageNumber() && !reader.jumpToImage(index)))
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
