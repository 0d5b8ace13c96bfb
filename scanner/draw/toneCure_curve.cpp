// cv::Curve: control points, spline table, mouse editing and drawing; cv::dot_line.
#include "toneCure.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Limits a level to 0..255, so -5 gives 0 and 300 gives 255; the double form below keeps
// fractions.
int clampLevel(int value)
{
    return std::min(255, std::max(0, value));
}

double clampLevel(double value)
{
    return std::min(255.0, std::max(0.0, value));
}

// The points in x order with one point per x, as the spline needs them
// (movePoint may have left them otherwise).
std::vector<cv::Point> splinePoints(const std::vector<cv::Point> &points)
{
    std::vector<cv::Point> sorted = points;
    // The stable sort followed by unique keeps the first stored point of each x, so (100,50)
    // stored before (100,80) leaves only (100,50); the solver in calcCurve needs strictly rising x
    // so that no h is zero.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const cv::Point &a, const cv::Point &b) { return a.x < b.x; });
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const cv::Point &a, const cv::Point &b) { return a.x == b.x; }),
                 sorted.end());
    return sorted;
}

} // namespace

namespace cv {

// Starts as the identity ramp from (0,0) to (255,255) with no point selected; tolerance is the hit
// distance in levels.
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

std::vector<Point>::iterator Curve::find(int x)
{
    // Returns the first point whose x is within tolerance, whatever its y: at tolerance 3, x 102
    // matches a point at 100.
    return std::find_if(points.begin(), points.end(),
                        [&](const Point &p) { return std::abs(p.x - x) <= tolerance; });
}

std::vector<Point>::iterator Curve::find(int x, int y)
{
    return std::find_if(points.begin(), points.end(), [&](const Point &p) {
        return std::abs(p.x - x) <= tolerance && std::abs(p.y - y) <= tolerance;
    });
}

std::vector<Point>::iterator Curve::add(int x, int y)
{
    // A point already within tolerance in x is returned instead, so pressing near a point selects
    // it rather than adding a new one.
    const auto found = find(x);
    if (found != points.end())
        return found;
    // Inserting moves the points, so the current one is kept by its index.
    const bool hasCurrent = current != points.end();
    const long currentIndex = hasCurrent ? current - points.begin() : -1;
    std::vector<Point>::iterator at;
    if (!points.empty() && x < points.front().x) {
        std::puts("points insert at beginning");
        at = points.begin();
    } else {
        at = std::find_if(points.begin(), points.end(), [&](const Point &p) { return p.x > x; });
        std::puts(at == points.end() ? "points append" : "points insert");
    }
    const long insertIndex = at - points.begin();
    points.insert(at, Point(x, y));
    // Insertion can reallocate, so current is rebuilt from its index: a current at 2 becomes 3
    // after an insert at 1, and stays 2 after an insert at 3.
    current = hasCurrent ? points.begin() + currentIndex + (currentIndex >= insertIndex ? 1 : 0) : points.end();
    return points.begin() + insertIndex;
}

bool Curve::addPoint(const Point &p)
{
    return add(p.x, p.y) != points.end();
}

bool Curve::deletePoint(const Point &p)
{
    const auto found = find(p.x, p.y);
    if (found == points.end())
        return false;
    // Current is kept by index: deleting the current point clears the selection, and deleting
    // index 1 moves a current at 3 to 2.
    const long foundIndex = found - points.begin();
    const long currentIndex = current != points.end() ? current - points.begin() : -1;
    points.erase(found);
    if (currentIndex < 0 || currentIndex == foundIndex)
        current = points.end();
    else
        current = points.begin() + currentIndex - (currentIndex > foundIndex ? 1 : 0);
    return true;
}

bool Curve::movePoint(const Point &p, int x, int y)
{
    // Replaces the point in place with no reordering; splinePoints copes with any x order this
    // leaves.
    const auto found = find(p.x, p.y);
    if (found == points.end())
        return false;
    *found = Point(x, y);
    return true;
}

void Curve::clearPoints()
{
    points.clear();
    current = points.end();
}

void Curve::mouseDown(int x, int y)
{
    // Rows grow downward and levels grow upward, so row 0 is level 255; the found or inserted
    // point becomes the dragged one.
    current = add(x, 255 - y);
    isMouseDown = true;
}

bool Curve::mouseMove(int x, int y)
{
    if (!isMouseDown || current == points.end())
        return false;
    const int Y = 255 - y;
    auto near = [&](const Point &p) {
        return std::abs(x - p.x) <= tolerance && std::abs(Y - p.y) <= tolerance;
    };
    if (current != points.begin()) {
        const auto previous = current - 1;
        // Coming within tolerance of the previous point erases that point while more than two
        // remain; the dragged point then sits one index lower.
        if (points.size() > 2 && near(*previous)) {
            const long index = current - points.begin();
            points.erase(previous);
            current = points.begin() + index - 1;
            std::puts("erase previous");
            return true;
        }
        // A move that would cross a neighbour's x is ignored, which keeps the points in x order
        // during a drag.
        if (x <= previous->x)
            return true;
    }
    const auto next = current + 1;
    if (next != points.end()) {
        // Near the next point, the dragged point itself is erased, and the next point, now at the
        // same index, becomes current.
        if (points.size() > 2 && near(*next)) {
            const long index = current - points.begin();
            points.erase(current);
            current = points.begin() + index;
            std::puts("erase next");
            return true;
        }
        if (x >= next->x)
            return true;
    }
    *current = Point(clampLevel(x), clampLevel(Y));
    return true;
}

void Curve::mouseUp(int, int)
{
    isMouseDown = false;
}

int Curve::calcCurve(double *z)
{
    // z must hold 256 levels; every path returns 0.
    const std::vector<Point> p = splinePoints(points);
    const int n = static_cast<int>(p.size());
    if (n <= 1) {
        for (int i = 0; i < 256; ++i)
            z[i] = 255 - i;
        return 0;
    }
    // Two points give a straight line with flat ends: (64,0) and (192,255) give z 0 up to 63,
    // 127.5 at 128 and 255 from 192.
    if (n == 2) {
        const double s = p[1].x == p[0].x ? 0.0 : double(p[1].y - p[0].y) / (p[1].x - p[0].x);
        for (int i = 0; i < 256; ++i) {
            if (i < p[0].x)
                z[i] = p[0].y;
            else if (i < p[1].x)
                z[i] = clampLevel(p[0].y + (i - p[0].x) * s);
            else
                z[i] = p[1].y;
        }
        return 0;
    }

    // Slopes of the natural cubic spline: a tridiagonal system solved by
    // forward elimination and back substitution.
    std::vector<double> h(n - 1), delta(n - 1);
    for (int k = 0; k < n - 1; ++k) {
        h[k] = p[k + 1].x - p[k].x;
        delta[k] = p[k + 1].y - p[k].y;
    }
    std::vector<double> lower(n, 0), diag(n, 2), upper(n, 0), rhs(n);
    // Interior row k reads mu·m[k-1] + 2·m[k] + lambda·m[k+1], with mu + lambda = 1, weighting
    // each segment's secant by the other segment's width; the end rows are 2·m + neighbour =
    // 3·delta/h.
    upper[0] = 1;
    rhs[0] = 3 * delta[0] / h[0];
    for (int k = 1; k < n - 1; ++k) {
        const double mu = h[k] / (h[k - 1] + h[k]);
        const double lambda = h[k - 1] / (h[k - 1] + h[k]);
        lower[k] = mu;
        upper[k] = lambda;
        rhs[k] = 3 * (lambda * delta[k] / h[k] + mu * delta[k - 1] / h[k - 1]);
    }
    lower[n - 1] = 1;
    rhs[n - 1] = 3 * delta[n - 2] / h[n - 2];
    // A diagonal of 2 against off-diagonal entries summing to at most 1 makes the system
    // diagonally dominant, so elimination without pivoting never meets a zero diag.
    for (int k = 1; k < n; ++k) {
        const double factor = lower[k] / diag[k - 1];
        diag[k] -= factor * upper[k - 1];
        rhs[k] -= factor * rhs[k - 1];
    }
    std::vector<double> m(n);
    m[n - 1] = rhs[n - 1] / diag[n - 1];
    for (int k = n - 2; k >= 0; --k)
        m[k] = (rhs[k] - upper[k] * m[k + 1]) / diag[k];

    for (int i = 0; i < 256; ++i) {
        if (i < p[0].x) {
            z[i] = p[0].y;
            continue;
        }
        if (i >= p[n - 1].x) {
            z[i] = p[n - 1].y;
            continue;
        }
        // Finds the segment holding i; at i equal to p[1].x it stays on segment 0 with t at 1,
        // which gives p[1].y.
        int k = 0;
        if (i > p[1].x)
            while (k < n - 2 && p[k + 1].x < i)
                ++k;
        const double t = (i - p[k].x) / h[k];
        const double t2 = t * t;
        const double t3 = t2 * t;
        // In this Hermite form, t 0 gives p[k].y and t 1 gives p[k+1].y, with the slopes scaled by
        // h; the spline can overshoot, hence the clamp.
        const double value = (2 * t3 - 3 * t2 + 1) * p[k].y + (t3 - 2 * t2 + t) * h[k] * m[k]
                             + (-2 * t3 + 3 * t2) * p[k + 1].y + (t3 - t2) * h[k] * m[k + 1];
        z[i] = clampLevel(value);
    }
    return 0;
}

void Curve::draw(Mat &mat)
{
    if (mat.rows != 256 || mat.cols != 256 || mat.type() != CV_8UC3)
        mat.create(256, 256, CV_8UC3);
    mat.setTo(backColor);
    for (const Point &p : points)
        std::printf("point:  %d, %d\n", p.x, p.y);

    // Scalar order is blue, green, red, so this is red; it is used for the top and bottom borders
    // only.
    const Scalar red(0, 0, 255);
    dot_line(mat, Point(0, 0), Point(255, 0), red, 1, 8, 4, 4);
    dot_line(mat, Point(0, 255), Point(255, 255), red, 1, 8, 4, 4);
    for (int at : {63, 127, 191})
        dot_line(mat, Point(at, 0), Point(at, 255), color, 1, 8, 4, 4);
    for (int at : {192, 128, 64})
        dot_line(mat, Point(0, at), Point(255, at), color, 1, 8, 4, 4);

    double z[256];
    calcCurve(z);
    // Levels are flipped to rows and truncated: 127.6 gives row 127.4, which is drawn at 127.
    for (int i = 0; i < 255; ++i)
        line(mat, Point(i, static_cast<int>(255 - z[i])), Point(i + 1, static_cast<int>(255 - z[i + 1])), color,
             1, 8);

    // Each marker is a 5 by 5 box centred on row 255 - y; the current point's box is filled.
    for (auto it = points.begin(); it != points.end(); ++it)
        rectangle(mat, Point(it->x - 2, 257 - it->y), Point(it->x + 2, 253 - it->y), color,
                  it == current ? FILLED : 1, 8);
}

// A zero dot or gap counts as 1, and negative values count as their size; coinciding ends draw
// nothing.
void dot_line(Mat &img, const Point &p1, const Point &p2, const Scalar &color, int thickness, int lineType,
              int dot, int gap)
{
    if (p1 == p2)
        return;
    const double dash = dot == 0 ? 1 : std::abs(dot);
    const double space = gap == 0 ? 1 : std::abs(gap);
    const Point2d from(p1.x, p1.y);
    const Point2d to(p2.x, p2.y);
    const Point2d direction = to - from;
    const double length = std::sqrt(direction.dot(direction));
    const Point2d step = direction * (dash / length);
    // Progress is measured along the longer axis, signed so that it grows toward p2.
    const bool alongX = std::abs(direction.x) > std::abs(direction.y);
    const double sign = alongX ? (direction.x > 0 ? 1 : -1) : (direction.y > 0 ? 1 : -1);
    auto position = [&](const Point2d &q) { return sign * (alongX ? q.x : q.y); };
    const double last = position(to);

    Point2d q = from;
    // Bounded by the number of dashes that fit, plus the closing one.
    const int maxDashes = static_cast<int>(length / (dash + space)) + 2;
    // From (0,0) to (255,0) with dot and gap 4, dashes start at 0, 8 and so on; at 248 the next
    // start, 256, passes 255, so that 32nd dash runs to 255.
    for (int count = 0; count < maxDashes && position(q) <= last; ++count) {
        const Point2d nextStart = q + step * (1 + space / dash);
        const Point2d end = position(nextStart) >= last ? to : q + step;
        line(img, Point(static_cast<int>(q.x), static_cast<int>(q.y)),
             Point(static_cast<int>(end.x), static_cast<int>(end.y)), color, thickness, lineType);
        q = end + step * (space / dash);
    }
}

} // namespace cv
