#include "tiffCovert.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"

#include <QFileInfo>
#include <QImageReader>

tiffCovert::tiffCovert(QObject *parent) : QObject(parent) {}

tiffCovert::~tiffCovert() = default;

QImage tiffCovert::getTiffSinglePic(QString path, int page, bool flag)
{
    Q_UNUSED(flag);
    const QString suffix = QFileInfo(path).suffix();
    KIV_LOG_INFO("suffix is {} need get pic item is {}", suffix, page);
    if (suffix != QLatin1String("tif")) {
        KIV_LOG_INFO("not support");
        return QImage();
    }
    if (wekCommon::isLoongarch()) {
        KIV_LOG_INFO("is loongarch skip");
        return QImage();
    }
    QImageReader reader(path);
    if (page < 0 || page >= reader.imageCount() || !reader.jumpToImage(page)) {
        KIV_LOG_INFO("read pic file fail");
        return QImage();
    }
    return reader.read();
}
