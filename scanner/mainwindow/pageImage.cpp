/*
 * Bridges OpenCV matrices and Qt images for the page viewer and writes pictures to disk. wrapMat
 * shares the matrix's pixels, so a BGR matrix shows with red and blue exchanged unless swapRedBlue
 * ran on it first. replaceWithPicture writes into a staged file beside the target and commits only
 * after encoding and flushing both succeed.
 */
#include "pageImage.h"

#include "common/kivLog.h"
#include "picConvert/stagedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <cstring>
#include <opencv2/imgproc.hpp>

QImage kivpages::wrapMat(const cv::Mat &mat)
{
    if (mat.empty() || mat.depth() != CV_8U)
        return QImage();
    // Using mat.step rather than cols times channels keeps rows right for padded matrices and
    // sub-matrices.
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

bool kivpages::replaceWithPicture(const QImage &picture, const QString &path, int quality, QString *cause)
{
    const auto failed = [cause](const QString &why) {
        if (cause)
            *cause = why;
        return false;
    };
    const auto systemWords = [](int code) { return QString::fromLocal8Bit(std::strerror(code)); };
    picconv::StagedFile staged(path);
    if (!staged.create()) {
        KIV_LOG_ERROR("cannot write beside {}", path);
        return failed(systemWords(staged.errorCode()));
    }
    QFile out(staged.workPath());
    if (!out.open(QIODevice::WriteOnly)) {
        KIV_LOG_ERROR("cannot write {}: {}", out.fileName(), out.errorString());
        return failed(out.errorString());
    }
    QImageWriter writer(&out, QFileInfo(path).suffix().toLower().toLatin1());
    writer.setQuality(quality);
    const bool encoded = writer.write(picture);
    // A short write (full disk, size limit) shows only on the device.
    const bool flushed = out.flush() && out.error() == QFileDevice::NoError;
    const QString deviceError = out.error() == QFileDevice::NoError ? QString() : out.errorString();
    out.close();
    if (!encoded || !flushed) {
        KIV_LOG_ERROR("cannot encode {}: {} {}", path, writer.errorString(), deviceError);
        // The device's error is preferred as the cause, being more specific than the writer's
        // message.
        return failed(deviceError.isEmpty() ? writer.errorString() : deviceError);
    }
    if (!staged.commit())
        return failed(systemWords(staged.errorCode()));
    return true;
}
