/*
 * Holds the stateless steps that both forms of the self-test combine. The current check reads its
 * bound with readBlockMean, brings the picture to 8-bit BGR with toBgr, narrows it with
 * checkedRegion, names its colour from HSV means with colourName and measures unevenness with
 * blockSpread. Picture writing and encoding report failure by a log line and a false result rather
 * than by an exception.
 */
#include "test/scanTestSteps.h"

#include "common/kivLog.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace scanTestSteps {

namespace {

// One row of the colour table: inclusive hue, saturation and value ranges that all three HSV means
// must fall in.
struct ColourRule
{
    std::string_view name;
    double hueLow, hueHigh;
    double hueLow2, hueHigh2; // a second hue range (red wraps round), or -1
    double saturationLow, saturationHigh;
    double valueLow, valueHigh;
};

// Rules tried in this order; a later match replaces an earlier one.
constexpr ColourRule kColourRules[] = {
    {"red", 0, 10, 156, 180, 43, 255, 46, 255},
    {"orange", 11, 25, -1, -1, 43, 255, 46, 255},
    {"yellow", 26, 34, -1, -1, 43, 255, 46, 255},
    {"green", 35, 77, -1, -1, 43, 255, 46, 255},
    {"cyan", 78, 99, -1, -1, 43, 255, 46, 255},
    {"blue", 100, 124, -1, -1, 43, 255, 46, 255},
    {"purple", 125, 155, -1, -1, 43, 255, 46, 255},
    {"black", 0, 180, -1, -1, 0, 255, 0, 46},
    {"grey", 0, 180, -1, -1, 0, 43, 46, 220},
    {"white", 0, 180, -1, -1, 0, 30, 221, 255},
};

bool within(double v, double low, double high)
{
    return v >= low && v <= high;
}

// The second hue range is tried only when hueLow2 is non-negative, so -1 turns it off. For
// example, hue 170 with S 100 and V 100 misses 0..10 but falls in 156..180, so red matches.
bool matches(const ColourRule &rule, double h, double s, double v)
{
    const bool hueIn = within(h, rule.hueLow, rule.hueHigh)
                       || (rule.hueLow2 >= 0 && within(h, rule.hueLow2, rule.hueHigh2));
    return hueIn && within(s, rule.saturationLow, rule.saturationHigh)
           && within(v, rule.valueLow, rule.valueHigh);
}

// Distance of the margin region from the picture's left/right and top/bottom edges.
constexpr int kMarginX = 75;
constexpr int kMarginY = 150;

} // namespace

std::string colourName(double hue, double saturation, double value,
                       std::initializer_list<std::string_view> among)
{
    std::string name;
    // Every rule is tested and the last match wins. For example, S 40 and V 46 fit both black (V
    // up to 46) and grey (S up to 43, V from 46), and grey is returned. Hue 5 with S 35 and V 230
    // fits no rule and leaves the name empty.
    for (const ColourRule &rule : kColourRules) {
        // An empty list tries every rule. With {"red", "green"} the result can only be red, green
        // or empty.
        if (among.size() != 0 && std::find(among.begin(), among.end(), rule.name) == among.end())
            continue;
        if (matches(rule, hue, saturation, value))
            name = std::string(rule.name);
    }
    return name;
}

cv::Mat toBgr(const cv::Mat &picture)
{
    // Only 8-bit depth is accepted, so a 16-bit picture comes back empty and the caller reports an
    // unsupported type.
    if (picture.empty() || picture.depth() != CV_8U)
        return cv::Mat();
    cv::Mat bgr;
    switch (picture.channels()) {
    case 3:
        // A cv::Mat copy shares pixel data, so rings drawn on the result also land in the caller's
        // matrix.
        return picture;
    case 1:
        cv::cvtColor(picture, bgr, cv::COLOR_GRAY2BGR);
        return bgr;
    case 4:
        cv::cvtColor(picture, bgr, cv::COLOR_BGRA2BGR);
        return bgr;
    default:
        return cv::Mat();
    }
}

cv::Rect marginRegion(cv::Size pictureSize)
{
    // A 1000 x 1400 picture gives an 850 x 1100 region at (75,150). Below 150 pixels wide or 300
    // high the size becomes zero or negative, and checkedRegion turns that into an empty
    // rectangle.
    return cv::Rect(kMarginX, kMarginY, pictureSize.width - 2 * kMarginX,
                    pictureSize.height - 2 * kMarginY);
}

cv::Rect checkedRegion(const cv::Rect &requested, cv::Size pictureSize)
{
    // Only all four fields at zero select the margin region. A zero-size rectangle with a nonzero
    // origin is taken as given and yields an empty region.
    const bool allZero = requested.x == 0 && requested.y == 0 && requested.width == 0
                         && requested.height == 0;
    const cv::Rect wanted = allZero ? marginRegion(pictureSize) : requested;
    if (wanted.width <= 0 || wanted.height <= 0)
        return cv::Rect();
    // Intersecting with the picture keeps the region view inside it. For example, (900,0,300,100)
    // on a 1000-wide picture is clipped to width 100.
    const cv::Rect clipped = wanted & cv::Rect(cv::Point(0, 0), pictureSize);
    return clipped.empty() ? cv::Rect() : clipped;
}

BlockSpread blockSpread(const cv::Mat &regionPicture)
{
    // One pass over the first channel, summing each block as its rows go by:
    // much cheaper than a mean over all channels per block.
    CV_Assert(regionPicture.depth() == CV_8U);
    BlockSpread spread;
    const int width = regionPicture.cols;
    const int height = regionPicture.rows;
    // Stepping by the channel count reads only the first channel, which is blue in a BGR picture.
    const int step = regionPicture.channels();
    const int blockWidth = width / kBlockColumns;
    const int blockHeight = height / kBlockRows;
    const int64_t blockArea = int64_t(blockWidth) * blockHeight;
    CV_Assert(blockArea > 0);
    int64_t sums[kBlockColumns];
    for (int row = 0; row < kBlockRows; ++row) {
        std::fill(std::begin(sums), std::end(sums), 0);
        // Each block top comes from integer division of the full height. With height 1001, blocks
        // are 25 rows high and the last one starts at row 976, so leftover rows fall between
        // blocks.
        const int top = row * height / kBlockRows;
        for (int y = top; y < top + blockHeight; ++y) {
            const uchar *pixels = regionPicture.ptr<uchar>(y);
            for (int column = 0; column < kBlockColumns; ++column) {
                const int left = column * width / kBlockColumns;
                const uchar *p = pixels + left * step;
                int sum = 0;
                for (int x = 0; x < blockWidth; ++x, p += step)
                    sum += *p;
                sums[column] += sum;
            }
        }
        for (int column = 0; column < kBlockColumns; ++column) {
            // Integer division cuts the mean down. For example, a sum of 1000 over an area of 3
            // gives 333.
            const int mean = static_cast<int>(sums[column] / blockArea);
            spread.max = std::max(spread.max, mean);
            spread.min = std::min(spread.min, mean);
        }
    }
    return spread;
}

bool readBlockMean(const char *configuration, int &blockMean)
{
    if (!configuration)
        return false;
    rapidjson::Document document;
    document.Parse(configuration);
    // A parse error or a root that is not an object, such as a bare number or an array, gives
    // false and leaves blockMean unchanged.
    if (document.HasParseError() || !document.IsObject())
        return false;
    const auto member = document.FindMember("blockMean");
    // IsInt rejects fractional values such as 30.5 and numbers outside the int range.
    if (member == document.MemberEnd() || !member->value.IsInt())
        return false;
    blockMean = member->value.GetInt();
    return true;
}

bool writePicture(const std::string &name, const cv::Mat &picture)
{
    try {
        // A failed write may show as a false return or as a thrown cv::Exception. Both end in a
        // log line and false.
        if (cv::imwrite(name, picture))
            return true;
        KIV_LOG_ERROR("scan test could not write {}", name);
    } catch (const cv::Exception &ex) {
        KIV_LOG_ERROR("scan test could not write {}: {}", name, ex.what());
    }
    return false;
}

bool encodePicture(const std::string &extension, const cv::Mat &picture,
                   std::vector<uchar> &encoded)
{
    try {
        if (cv::imencode(extension, picture, encoded))
            return true;
        KIV_LOG_ERROR("scan test could not encode a {} picture", extension);
    } catch (const cv::Exception &ex) {
        KIV_LOG_ERROR("scan test could not encode a {} picture: {}", extension, ex.what());
    }
    return false;
}

} // namespace scanTestSteps
