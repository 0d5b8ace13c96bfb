/*
 * Descreens a picture in four steps. It inverts the picture, takes the high pass of the inverted
 * copy through cvFilter, and blends that as a linear-light layer over the original in the 0 ... 1
 * float range. The state lives in the file-level src and dst: start() fills src and callbackAdjust
 * reads it, so src must be set before the high pass runs.
 */
#include "removeReticulated.h"

#include "cvFilter.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>

namespace {

cv::Mat src;
cv::Mat dst;

const char kOutputPath[] = "./removeReticulated.jpg";

void swapFirstAndThird(cv::Mat &mat)
{
    std::vector<cv::Mat> planes;
    cv::split(mat, planes);
    std::swap(planes[0], planes[2]);
    cv::merge(planes, mat);
}

} // namespace

removeReticulated::removeReticulated() = default;

void removeReticulated::callbackAdjust(int, void *)
{
    const int rc = cvFilter::HighPass(src, dst, 0.8f);
    std::printf("high return is %d", rc);
}

void removeReticulated::Linear_Lighten(cv::Mat &highPass, cv::Mat &base, cv::Mat &out)
{
    // The offset applies to every colour channel, not to the first alone.
    out = base + 2 * highPass - cv::Scalar::all(1.0);
}

const char *removeReticulated::start(cv::Mat &image)
{
    src = image.clone();
    if (src.empty())
        return "";
    if (src.type() != CV_8UC3)
        return "";
    const cv::Mat base = src.clone();
    // The high pass is taken of the inverted picture, while base keeps the original for the blend.
    cv::bitwise_not(src, src);
    callbackAdjust(0, nullptr);
    if (dst.empty() || dst.size() != src.size())
        return "";

    cv::Mat highPass, baseFloat;
    dst.convertTo(highPass, CV_32FC3, 1.0 / 255);
    base.convertTo(baseFloat, CV_32FC3, 1.0 / 255);
    cv::Mat out;
    Linear_Lighten(highPass, baseFloat, out);
    swapFirstAndThird(out);
    image = out * 255;
    // The two channel swaps cancel out, so image keeps the source's channel order.
    swapFirstAndThird(image);
    cv::imwrite(kOutputPath, image);
    return kOutputPath;
}
