/*
 * Picture effects built on OpenCV, each a static function that checks its input and returns 0 or
 * -1. The blur and the high pass call cv::GaussianBlur directly, and the high pass then maps each
 * sample's difference from its blur to values around 127. The three distortions share one path.
 * Each clones the input, sizes dst like it, and lets remapEach ask a per-pixel mapping lambda for
 * a source position, which sampleAt reads bilinearly. A mapping that leaves the position alone
 * copies the pixel unchanged.
 */
#include "cvFilter.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Shared range check for the blur sigma and the high-pass radius; both ends of the range are
// accepted.
bool sigmaInRange(float sigma)
{
    return sigma >= 0.1f && sigma <= 250.0f;
}

// The distortions read 2 x 2 neighbourhoods as cv::Vec3b, so they need three 8-bit channels and at
// least two pixels each way.
bool distortable(const cv::Mat &src)
{
    return src.type() == CV_8UC3 && src.cols >= 2 && src.rows >= 2;
}

// Bilinear sample of src at (x, y), the position kept inside the picture so
// that the right and lower neighbours exist.
cv::Vec3b sampleAt(const cv::Mat &src, float x, float y, bool limit)
{
    // The clamp stops at cols - 2 and rows - 2 so that x0 + 1 and y0 + 1 stay inside the picture;
    // a position on or past the last column therefore reads column cols - 2.
    if (!(x >= 0)) // also a position that is no number
        x = 0;
    else if (x >= src.cols - 1)
        x = static_cast<float>(src.cols - 2);
    if (!(y >= 0))
        y = 0;
    else if (y >= src.rows - 1)
        y = static_cast<float>(src.rows - 2);
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    // fx and fy are the fractional parts, in 0 ... 1, and serve as the weights of the right and
    // lower neighbours.
    const float fx = x - x0;
    const float fy = y - y0;
    const cv::Vec3b &p00 = src.at<cv::Vec3b>(y0, x0);
    const cv::Vec3b &p10 = src.at<cv::Vec3b>(y0, x0 + 1);
    const cv::Vec3b &p01 = src.at<cv::Vec3b>(y0 + 1, x0);
    const cv::Vec3b &p11 = src.at<cv::Vec3b>(y0 + 1, x0 + 1);
    cv::Vec3b out;
    for (int c = 0; c < 3; ++c) {
        // Example: fx 0.25, fy 0, p00 100 and p10 200 give 0.75 x 100 + 0.25 x 200 = 125.
        float v = (1 - fx) * (1 - fy) * p00[c] + fx * (1 - fy) * p10[c] + (1 - fx) * fy * p01[c]
                  + fx * fy * p11[c];
        if (limit)
            v = std::min(255.0f, std::max(0.0f, v));
        // The value is truncated toward zero, not rounded; limit clamps it first so the cast to
        // uchar cannot wrap.
        out[c] = static_cast<uchar>(static_cast<int>(v));
    }
    return out;
}

// Fills dst (already made like src) from the source position that map gives
// for each output pixel (column j, row i).
void remapEach(const cv::Mat &src, cv::Mat &dst, bool limit,
               const std::function<void(int j, int i, float &x, float &y)> &map)
{
    for (int i = 0; i < src.rows; ++i) {
        auto *row = dst.ptr<cv::Vec3b>(i);
        for (int j = 0; j < src.cols; ++j) {
            // The mapping starts from the pixel's own position, so a lambda that returns early
            // copies that pixel.
            float x = static_cast<float>(j);
            float y = static_cast<float>(i);
            map(j, i, x, y);
            row[j] = sampleAt(src, x, y, limit);
        }
    }
}

} // namespace

cvFilter::cvFilter() = default;

cvFilter::~cvFilter() = default;

int cvFilter::GaussianBlur(cv::InputArray src, cv::OutputArray dst, float sigma)
{
    if (!sigmaInRange(sigma) || src.empty())
        return -1;
    // Size(0, 0) lets OpenCV derive the kernel size from sigma.
    cv::GaussianBlur(src, dst, cv::Size(0, 0), sigma, sigma, cv::BORDER_DEFAULT);
    return 0;
}

int cvFilter::HighPass(cv::InputArray srcArray, cv::OutputArray dstArray, float radius)
{
    const cv::Mat src = srcArray.getMat();
    if (src.empty() || src.depth() != CV_8U || src.channels() < 3)
        return -1;
    // dst is created before the radius check, so an out-of-range radius returns -1 with dst
    // already sized like src.
    dstArray.create(src.size(), src.type());
    cv::Mat dst = dstArray.getMat();
    if (!sigmaInRange(radius))
        return -1;
    cv::Mat blurred;
    cv::GaussianBlur(src, blurred, cv::Size(0, 0), radius, radius, cv::BORDER_DEFAULT);
    const int channels = src.channels();
    for (int i = 0; i < src.rows; ++i) {
        const uchar *s = src.ptr<uchar>(i);
        const uchar *b = blurred.ptr<uchar>(i);
        uchar *d = dst.ptr<uchar>(i);
        for (int j = 0; j < src.cols * channels; ++j) {
            // Channels past the third, such as alpha, are copied unchanged.
            if (j % channels >= 3) {
                d[j] = s[j];
                continue;
            }
            const int diff = s[j] - b[j];
            // The difference is shifted by 127 and clamped: s 200 with blur 150 gives 177. A
            // difference of -127 or less gives 0, and 129 or more gives 255.
            d[j] = static_cast<uchar>(diff <= -127 ? 0 : (diff >= 129 ? 255 : diff + 127));
        }
    }
    return 0;
}

int cvFilter::AddNoise(cv::InputArray srcArray, cv::OutputArray dstArray)
{
    const cv::Mat src = srcArray.getMat();
    if (src.empty())
        return -1;
    dstArray.create(src.size(), src.type());
    cv::Mat dst = dstArray.getMat();
    // Only src's size and type are used; its pixels are not read.
    cv::randn(dst, cv::Scalar::all(0.5), cv::Scalar::all(0.25));
    return 0;
}

int cvFilter::Ripple(cv::InputArray srcArray, cv::OutputArray dstArray, cv::Point center, float radius,
                     float phaseDivisor, int waveLength, int amplitude)
{
    // The clone lets dst be the same matrix as src without the mapping reading pixels it has
    // already written.
    const cv::Mat src = srcArray.getMat().clone();
    if (!distortable(src))
        return -1;
    dstArray.create(src.size(), src.type());
    cv::Mat dst = dstArray.getMat();
    // Defaults cascade from the picture: a 200 x 100 picture gets radius 50, wave length 25 and
    // amplitude 25 / 4 = 6.
    if (radius == 0)
        radius = static_cast<float>(std::min(src.rows, src.cols) / 2);
    if (waveLength == 0)
        waveLength = static_cast<int>(radius * 0.5);
    if (amplitude == 0)
        amplitude = waveLength / 4;
    // A phaseDivisor of 2 or less selects the fixed 0.7853982 phase.
    const double phase = phaseDivisor > 2 ? kPi / phaseDivisor : 0.7853982;
    const double radius2 = static_cast<double>(radius) * radius;
    remapEach(src, dst, false, [&](int j, int i, float &x, float &y) {
        const double dx = j - center.x;
        const double dy = i - center.y;
        const double d2 = dx * dx + dy * dy;
        // Pixels outside the radius keep their own position. The waveLength check guards the
        // division below when a small radius truncates the default wave length to 0.
        if (d2 > radius2 || waveLength == 0)
            return;
        const double dist = std::sqrt(d2);
        // Through (radius - dist) / radius, the shift factor k falls linearly to 0 at the radius.
        // The added 0.0001 keeps the centre pixel from dividing by zero.
        const double k = amplitude * std::sin(2 * dist / waveLength * kPi - phase) * (radius - dist) / radius
                         * waveLength / (dist + 0.0001);
        x = static_cast<float>(j + k * dx);
        y = static_cast<float>(i + k * dy);
    });
    return 0;
}

int cvFilter::Pinch(cv::InputArray srcArray, cv::OutputArray dstArray, float amount, cv::Point center,
                    float radiusFactor)
{
    const cv::Mat src = srcArray.getMat().clone();
    if (!distortable(src))
        return -1;
    dstArray.create(src.size(), src.type());
    cv::Mat dst = dstArray.getMat();
    // r is radiusFactor times the shorter side; a product of 0 falls back to half the shorter
    // side.
    double r = std::min(src.rows, src.cols) * static_cast<double>(radiusFactor);
    if (r == 0)
        r = std::min(src.rows, src.cols) / 2;
    cv::Point2d c(center.x, center.y);
    // A center of (0, 0) stands for the picture's middle, so the top-left corner itself cannot be
    // chosen.
    if (center.x == 0 && center.y == 0)
        c = cv::Point2d(src.cols * 0.5, src.rows * 0.5);
    // Writes amount to standard output on every call.
    std::printf("%f\n", static_cast<double>(amount));
    const double r2 = r * r;
    remapEach(src, dst, false, [&](int j, int i, float &x, float &y) {
        const double dx = j - c.x;
        const double dy = i - c.y;
        const double d2 = dx * dx + dy * dy;
        // The exact centre is skipped because sin(0) raised to a negative power is infinite;
        // pixels beyond r keep their position.
        if (d2 <= 0 || d2 > r2)
            return;
        const double nd = std::sqrt(d2 / r2);
        // At the rim nd is 1, so f is 1 and theta 0, and the effect fades into the untouched area.
        // Example: amount 0.5 at nd 0.5 gives f = 0.7071^-0.5, about 1.19, so the pixel reads from
        // farther out.
        const double f = std::pow(std::sin(kPi / 2 * nd), -amount);
        const double p = dx * f;
        const double q = dy * f;
        // The twirl angle grows with (1 - nd) squared toward the centre.
        const double theta = 1.5707964 * (1 - nd) * (1 - nd);
        x = static_cast<float>(c.x + p * std::cos(theta) - q * std::sin(theta));
        y = static_cast<float>(c.y + p * std::sin(theta) + q * std::cos(theta));
    });
    return 0;
}

int cvFilter::Kaleidoscope(cv::InputArray srcArray, cv::OutputArray dstArray)
{
    const cv::Mat src = srcArray.getMat().clone();
    if (!distortable(src))
        return -1;
    dstArray.create(src.size(), src.type());
    cv::Mat dst = dstArray.getMat();
    const double cx = src.cols * 0.5;
    const double cy = src.rows * 0.5;
    // limit is on here, so each sampled channel is clamped.
    remapEach(src, dst, true, [&](int j, int i, float &x, float &y) {
        const double dx = j - cx;
        const double dy = i - cy;
        const double theta = std::atan2(dy, dx);
        const double r = std::sqrt(dx * dx + dy * dy);
        // t is the angle in quarter turns, reduced by fmod, which keeps the sign. a folds t into
        // the angle used both for the tile size k and, offset by 0.7853982, for the sampling
        // direction.
        const double t = std::fmod(2 * (theta - kPi / 2) / kPi, 1.0);
        const double a = t < 0.5 ? 2 * t : 2 * (1 - t);
        const double k = 150 / std::cos(a);
        // Straight right of the centre (a 0, k 150): r 0 reads the centre, r 75 gives u 0.5 and
        // reads 150 away, and r 150 reads the centre again, so rings repeat every 150 pixels.
        const double u = std::fmod(r / k, 1.0);
        const double v = u < 0.5 ? 2 * u : 2 * (1 - u);
        const double rho = k * v;
        const double phi = a + 0.7853982;
        x = static_cast<float>(cx + rho * std::cos(phi));
        y = static_cast<float>(cy + rho * std::sin(phi));
    });
    return 0;
}
