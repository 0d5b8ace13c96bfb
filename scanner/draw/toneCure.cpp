#include "toneCure.h"

#include <opencv2/core/mat.hpp>
#include <string>

namespace cv {

Curve::Curve()
    : color(0, 0, 0, 0),
      backColor(255, 255, 255, 0),
      tolerance(3),
      isMouseDown(false),
      points{Point(0, 0), Point(255, 255)},
      current(points.end())
{
}

Curve::~Curve() = default;

Curves::Curves() : currentCurve(&rgbCurve) {}

Curves::~Curves() = default;

} // namespace cv

// The editor's file-level objects; built before main and kept for the process.
[[maybe_unused]] static const std::string window_name = "Photo";
[[maybe_unused]] static const std::string curves_window = "Adjust Curves";
[[maybe_unused]] static cv::Mat src;
[[maybe_unused]] static cv::Mat curves_mat;
[[maybe_unused]] static cv::Mat dst;
cv::Curves curves;
[[maybe_unused]] static int channel = 0;
