// protocolClient: conversions of the received files after a scan.
#include "protocolclient.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"

void protocolClient::delFiles(QVector<QString> files)
{
    wekCommon::delFiles(files);
}

int protocolClient::getPdfPages(QString)
{
    return 0;
}

QVector<QString> protocolClient::convertPdfToJpg(QString, QString)
{
    return {};
}

bool protocolClient::bDoCovert1200DpiPic(const QVector<QString> &, QString, QString, QVector<QString> &)
{
    KIV_LOG_DEBUG("do nothing");
    return true;
}
