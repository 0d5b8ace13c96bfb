/*
 * Deletes listed files, logging each outcome, and holds the stop check that the writing operations
 * ask before each page.
 */
#include "tiffCovert.h"

#include "common/kivLog.h"

#include <QFile>

tiffCovert::tiffCovert(QObject *parent) : QObject(parent) {}

tiffCovert::~tiffCovert() = default;

void tiffCovert::delFiles(QVector<QString> files)
{
    for (const QString &file : files) {
        KIV_LOG_INFO("del src file {}", file);
        // A file that is already gone is only logged by name, with no removal result.
        if (QFile::exists(file))
            KIV_LOG_INFO("del src file ret {}", QFile::remove(file));
    }
}

void tiffCovert::setStopRequest(std::function<bool()> stopRequested)
{
    stopCheck = std::move(stopRequested);
}

bool tiffCovert::stopRequested() const
{
    // An unset check counts as no request; each request is logged as it is asked.
    if (!stopCheck || !stopCheck())
        return false;
    KIV_LOG_WARN("conversion stopped on request");
    return true;
}

bool tiffCovert::picture2Pdf(QVector<QString> srcPaths, QString &dstPath)
{
    Q_UNUSED(srcPaths);
    Q_UNUSED(dstPath);
    return true;
}
