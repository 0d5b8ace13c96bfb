#ifndef SCANTESTSTEPS_H
#define SCANTESTSTEPS_H

// Steps shared by the two forms of the scan self-test, kept apart so that
// each can be checked on its own.

#include <opencv2/core.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace scanTestSteps {

// The block grid over the checked region.
inline constexpr int kBlockColumns = 24;
inline constexpr int kBlockRows = 40;

// Name of the colour whose table entry holds the HSV means (H 0..180, S and
// V 0..255, bounds inclusive, later entries win); empty when none does.
// With `among` given, only the entries of those names are tried.
std::string colourName(double hue, double saturation, double value,
                       std::initializer_list<std::string_view> among = {});

// The picture as 8-bit-per-channel blue-green-red: grey and four-channel
// pictures are converted, three-channel ones shared; empty for anything else.
cv::Mat toBgr(const cv::Mat &picture);

// The picture less 75 pixels left and right and 150 top and bottom.
cv::Rect marginRegion(cv::Size pictureSize);

// The region to check: the margin region for an all-zero request, otherwise
// the request; either clipped to the picture. Empty when nothing is left.
cv::Rect checkedRegion(const cv::Rect &requested, cv::Size pictureSize);

struct BlockSpread
{
    int max = 0;
    int min = 255;
    int diff() const { return max - min; }
};

// Means of the first channel over the 24 x 40 blocks of the region picture,
// each cut to an integer; pixels past the last full block are left out.
// The region must hold at least one pixel per block.
BlockSpread blockSpread(const cv::Mat &regionPicture);

// The integer member "blockMean" of a JSON object text; false for anything else.
bool readBlockMean(const char *configuration, int &blockMean);

// Writes a picture, format from the file name's extension; false (logged)
// when it cannot be written.
bool writePicture(const std::string &name, const cv::Mat &picture);

// Encodes a picture in the format of the extension (".jpg"), as writing it to
// a file of that name would; false (logged) when it cannot be encoded.
bool encodePicture(const std::string &extension, const cv::Mat &picture,
                   std::vector<uchar> &encoded);

} // namespace scanTestSteps

#endif // SCANTESTSTEPS_H
