#ifndef TONECURE_H
#define TONECURE_H

#include <opencv2/core.hpp>
#include <vector>

namespace cv {

// One editable tone curve: control points on a 256 x 256 grid.
class Curve
{
public:
    Curve();
    virtual ~Curve();
    // `current` points into `points`, so a curve is not copied.
    Curve(const Curve &) = delete;
    Curve &operator=(const Curve &) = delete;

    Scalar color;
    Scalar backColor;
    int tolerance;
    bool isMouseDown;
    std::vector<Point> points;       // sorted by x
    std::vector<Point>::iterator current; // points.end() when none is selected
};

// The four curves of a picture (all channels, red, green, blue); one is current.
class Curves
{
public:
    Curves();
    virtual ~Curves();
    Curves(const Curves &) = delete;
    Curves &operator=(const Curves &) = delete;

    Curve rgbCurve;
    Curve redCurve;
    Curve greenCurve;
    Curve blueCurve;
    Curve *currentCurve;
};

} // namespace cv

// The curve set being edited, for the whole process.
extern cv::Curves curves;

#endif // TONECURE_H
