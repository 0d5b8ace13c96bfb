#include "pageImage.h"

#include "common/kivLog.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <opencv2/imgproc.hpp>

QImage kivpages::wrapMat(const cv::Mat &mat)
{
    if (mat.empty() || mat.depth() != CV_8U)
        return QImage();
    const auto bytesPerLine = static_cast<int>(mat.step);
    if (mat.channels() == 1)
        return QImage(mat.data, mat.cols, mat.rows, bytesPerLine, QImage::Format_Grayscale8);
    if (mat.channels() >= 3)
        return QImage(mat.data, mat.cols, mat.rows, bytesPerLine, QImage::Format_RGB888);
    return QImage();
}

void kivpages::swapRedBlue(cv::Mat &mat)
{
    if (mat.channels() == 3 && mat.depth() == CV_8U)
        cv::cvtColor(mat, mat, cv::COLOR_BGR2RGB);
}

std::string kivpages::localPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QImage kivpages::readPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

bool kivpages::replaceWithPicture(const QImage &picture, const QString &path, int quality)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        KIV_LOG_ERROR("cannot write {}: {}", path, out.errorString());
        return false;
    }
    QImageWriter writer(&out, QFileInfo(path).suffix().toLower().toLatin1());
    writer.setQuality(quality);
    if (!writer.write(picture)) {
        KIV_LOG_ERROR("cannot encode {}: {}", path, writer.errorString());
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        KIV_LOG_ERROR("cannot replace {}: {}", path, out.errorString());
        return false;
    }
    return true;
}
