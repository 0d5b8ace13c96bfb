/*
 * Replaces the background of an 8-bit three-channel picture with a solid colour. Pixels are
 * clustered by colour with k-means, one fixed sample's cluster is taken as background, and the
 * resulting mask is eroded and blurred before blending. getImage() emits sendImage() with the
 * result, or nothing when the picture is refused.
 */
#include "backgroudSwitch.h"

#include "common/kivLog.h"

#include <QDateTime>
#include <QDebug>

#include <opencv2/imgproc.hpp>

namespace {

// Types 0, 1 and 2 put 255 in the first, second or third channel; any other type gives white.
cv::Vec3b colourOf(int colorType)
{
    switch (colorType) {
    case 0: return cv::Vec3b(255, 0, 0);
    case 1: return cv::Vec3b(0, 255, 0);
    case 2: return cv::Vec3b(0, 0, 255);
    default: return cv::Vec3b(255, 255, 255);
    }
}

} // namespace

backgroudSwitch::backgroudSwitch(QObject *parent) : QObject(parent) {}

cv::Mat backgroudSwitch::HandleImgData(cv::Mat &image)
{
    const int channels = image.channels();
    // One row of float features per pixel, in row-major order (index y * cols + x). The preset 10
    // is overwritten in the first three channels.
    cv::Mat samples(image.rows * image.cols, channels, CV_32F, cv::Scalar(10));
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x) {
            const int row = y * image.cols + x;
            const cv::Vec3b &pixel = image.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3 && c < channels; ++c)
                samples.at<float>(row, c) = pixel[c];
        }
    return samples;
}

cv::Mat backgroudSwitch::replaceBackground(cv::Mat &image, int colorType)
{
    // At least three rows and columns keep sample 2 x rows + 2 inside the picture: for 3 x 3 it is
    // index 8, the last of 9.
    if (image.type() != CV_8UC3 || image.rows < 3 || image.cols < 3) {
        KIV_LOG_ERROR("background switch: picture {} x {} of type {} refused", image.cols, image.rows,
                      image.type());
        return cv::Mat();
    }
    const cv::Mat samples = HandleImgData(image);
    cv::Mat labels;
    cv::Mat centres;
    // Four clusters, stopping after 10 iterations or a move below 0.1, taking the best of 3
    // k-means++ starts.
    cv::kmeans(samples, 4, labels, cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 10, 0.1), 3,
               cv::KMEANS_PP_CENTERS, centres);
    // Sample 2 x rows + 2, as the background has always been taken from.
    const int backgroundLabel = labels.at<int>(2 * image.rows + 2);

    cv::Mat mask(image.size(), CV_8UC1);
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
            mask.at<uchar>(y, x) = labels.at<int>(y * image.cols + x) == backgroundLabel ? 0 : 255;
    cv::erode(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)), cv::Point(-1, -1), 1,
              cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    // Erosion shrinks the foreground by one pixel, and the blur then gives edge pixels mask values
    // between 0 and 255.
    cv::GaussianBlur(mask, mask, cv::Size(3, 3), 0, 0, cv::BORDER_DEFAULT);

    qDebug() << "colorType is " << colorType;
    const cv::Vec3b colour = colourOf(colorType);
    cv::Mat output(image.size(), image.type());
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x) {
            const int m = mask.at<uchar>(y, x);
            const cv::Vec3b &pixel = image.at<cv::Vec3b>(y, x);
            cv::Vec3b &out = output.at<cv::Vec3b>(y, x);
            if (m == 255) {
                out = pixel;
            } else if (m == 0) {
                out = colour;
            } else {
                // Edge pixels are blended. For example, m = 128 gives w ≈ 0.502, so channel value
                // 200 over colour 255 becomes 227.
                const double w = m / 255.0;
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<uchar>(static_cast<int>(pixel[c] * w + colour[c] * (1 - w)));
            }
        }
    // Swaps the first and third channels, so the result is RGB when the input was BGR.
    cv::cvtColor(output, output, cv::COLOR_BGR2RGB);
    return output;
}

void backgroudSwitch::getImage(cv::Mat mat, int colorType, QString inputMsg, QString outputMsg)
{
    qDebug() << "getImage ...." << QDateTime::currentDateTime();
    const cv::Mat output = replaceBackground(mat, colorType);
    if (output.empty())
        return;
    qDebug() << "get image finish" << QDateTime::currentDateTime();
    emit sendImage(output, inputMsg, outputMsg);
}
