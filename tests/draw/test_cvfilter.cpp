// Effect filters and descreening on small synthetic pictures.
#include "draw/cvFilter.h"
#include "draw/removeReticulated.h"
#include "../support/workingFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

// Blue = column, green = row, red = their sum: every position is told apart.
cv::Mat positionPicture(int cols, int rows)
{
    // Vec3b is in OpenCV's blue, green, red order, so channel 0 holds the column and channel 1 the
    // row; the modulo keeps every value in 0..255.
    cv::Mat picture(rows, cols, CV_8UC3);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(x % 256, y % 256, (x + y) % 256);
    return picture;
}

bool samePixels(const cv::Mat &a, const cv::Mat &b)
{
    // Size and type are compared first because cv::norm needs matching inputs; NORM_INF is the
    // largest absolute difference over all channels, so zero means every byte matches.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(CvFilter, SigmaAndRadiusBounds)
{
    const cv::Mat picture = positionPicture(20, 10);
    cv::Mat out;
    // Sigma is accepted from 0.1 to 250.0 with both ends included: 0.05 and 250.1 return -1, while
    // 0.1 and 250.0 return 0.
    EXPECT_EQ(cvFilter::GaussianBlur(picture, out, 0.05f), -1);
    EXPECT_EQ(cvFilter::GaussianBlur(picture, out, 250.1f), -1);
    EXPECT_EQ(cvFilter::GaussianBlur(picture, out, 0.1f), 0);
    EXPECT_EQ(cvFilter::GaussianBlur(picture, out, 250.0f), 0);
    EXPECT_EQ(out.size(), picture.size());
    // HighPass shares the lower limit and refuses 251.0; its upper limit is checked only that far.
    EXPECT_EQ(cvFilter::HighPass(picture, out, 0.05f), -1);
    EXPECT_EQ(cvFilter::HighPass(picture, out, 251.0f), -1);
    EXPECT_EQ(cvFilter::GaussianBlur(cv::Mat(), out, 1.0f), -1);
}

TEST(CvFilter, HighPassCentresOn127)
{
    cv::Mat uniform(16, 16, CV_8UC3, cv::Scalar(60, 60, 60));
    cv::Mat out;
    ASSERT_EQ(cvFilter::HighPass(uniform, out, 0.8f), 0);
    // A flat picture has no detail, so every channel is expected at 127, the middle of 0..255.
    EXPECT_TRUE(samePixels(out, cv::Mat(16, 16, CV_8UC3, cv::Scalar::all(127))));

    cv::Mat spot = uniform.clone();
    spot.at<cv::Vec3b>(8, 8) = cv::Vec3b(255, 255, 255);
    ASSERT_EQ(cvFilter::HighPass(spot, out, 0.8f), 0);
    // The white spot stands 195 above its level of 60, and 127 plus that passes 255, so the result
    // is expected to saturate at 255.
    EXPECT_EQ(out.at<cv::Vec3b>(8, 8), cv::Vec3b(255, 255, 255));

    // A fourth channel is copied.
    cv::Mat withAlpha(8, 8, CV_8UC4, cv::Scalar(60, 60, 60, 33));
    ASSERT_EQ(cvFilter::HighPass(withAlpha, out, 0.8f), 0);
    // The three colour channels centre on 127 as before; only the fourth keeps its input value 33.
    EXPECT_EQ(out.at<cv::Vec4b>(3, 3), cv::Vec4b(127, 127, 127, 33));
}

TEST(CvFilter, NoiseIsAlmostAllZeroAndOne)
{
    const cv::Mat picture(50, 50, CV_8UC3, cv::Scalar(200, 200, 200));
    cv::Mat out;
    ASSERT_EQ(cvFilter::AddNoise(picture, out), 0);
    EXPECT_EQ(out.size(), picture.size());
    double maximum = 0;
    // reshape(1) views all channels as one, so minMaxLoc, which takes a single channel, finds the
    // largest of them; a maximum of 2 on a level of 200 shows the output holds the noise alone,
    // not the picture plus noise.
    cv::minMaxLoc(out.reshape(1), nullptr, &maximum);
    EXPECT_LE(maximum, 2);
}

TEST(CvFilter, RippleDefaultsComeFromThePictureSize)
{
    const cv::Mat picture = positionPicture(400, 300);
    const cv::Point centre(200, 150);
    cv::Mat defaults, spelled;
    ASSERT_EQ(cvFilter::Ripple(picture, defaults, centre, 0, 0, 0, 0), 0);
    // Zeros ask for defaults; this call spells out what they should be for 300 rows: 150 is half
    // of 300 and 75 is half of 150.
    ASSERT_EQ(cvFilter::Ripple(picture, spelled, centre, 150, 0, 75, 18), 0);
    EXPECT_TRUE(samePixels(defaults, spelled));
    EXPECT_FALSE(samePixels(defaults, picture));

    // Outside the radius nothing moves, except the last column and row, which
    // repeat the ones before them.
    EXPECT_EQ(defaults.at<cv::Vec3b>(5, 5), picture.at<cv::Vec3b>(5, 5));
    // Row 150, column 10 is 190 columns left of the centre (200, 150), beyond the radius of 150.
    EXPECT_EQ(defaults.at<cv::Vec3b>(150, 10), picture.at<cv::Vec3b>(150, 10));
    EXPECT_EQ(defaults.at<cv::Vec3b>(10, 399), picture.at<cv::Vec3b>(10, 398));
    EXPECT_EQ(defaults.at<cv::Vec3b>(299, 10), picture.at<cv::Vec3b>(298, 10));
}

TEST(CvFilter, PinchWithoutAmountIsAPureTwirl)
{
    const cv::Mat picture = positionPicture(201, 201);
    cv::Mat out;
    ASSERT_EQ(cvFilter::Pinch(picture, out, 0.0f, cv::Point(0, 0), 0.0f), 0);
    // radius 100 around (100.5, 100.5): unchanged at and beyond the radius.
    EXPECT_EQ(out.at<cv::Vec3b>(100, 0), picture.at<cv::Vec3b>(100, 0));
    // (3, 3) is about 138 pixels from the centre, and column 0 of row 100 is 100.5 away, so both
    // lie past the radius.
    EXPECT_EQ(out.at<cv::Vec3b>(3, 3), picture.at<cv::Vec3b>(3, 3));
    // Near the centre the turn is almost a quarter: the pixel right of the
    // centre comes from below it.
    const cv::Vec3b near = out.at<cv::Vec3b>(100, 104);
    // Blue holds the source column and green the source row, so about column 100 and rows 102 to
    // 104 is straight below the centre; the tolerance of 1 allows a turn slightly short of a
    // quarter.
    EXPECT_NEAR(near[0], 100, 1.0);
    EXPECT_NEAR(near[1], 103, 1.0);
}

TEST(CvFilter, KaleidoscopeStaysInsideThePicture)
{
    const cv::Mat picture = positionPicture(120, 90);
    cv::Mat out;
    ASSERT_EQ(cvFilter::Kaleidoscope(picture, out), 0);
    EXPECT_EQ(out.size(), picture.size());
    EXPECT_EQ(out.type(), picture.type());
}

TEST(CvFilter, PicturesTheDistortionsCannotAddressAreRefused)
{
    // Each input breaks one condition the distortions check: empty, one row, one column, one
    // channel, or 16-bit depth.
    const cv::Mat inputs[] = {cv::Mat(), cv::Mat(1, 5, CV_8UC3, cv::Scalar::all(9)),
                              cv::Mat(5, 1, CV_8UC3, cv::Scalar::all(9)), cv::Mat(5, 5, CV_8UC1, cv::Scalar(9)),
                              cv::Mat(5, 5, CV_16UC3, cv::Scalar::all(9))};
    for (const cv::Mat &input : inputs) {
        SCOPED_TRACE(std::to_string(input.cols) + "x" + std::to_string(input.rows));
        cv::Mat out;
        EXPECT_EQ(cvFilter::Ripple(input, out, cv::Point(2, 2), 0, 0, 0, 0), -1);
        EXPECT_EQ(cvFilter::Pinch(input, out, 0.5f, cv::Point(0, 0), 0.5f), -1);
        EXPECT_EQ(cvFilter::Kaleidoscope(input, out), -1);
        EXPECT_TRUE(out.empty());
    }
    cv::Mat out;
    EXPECT_EQ(cvFilter::HighPass(cv::Mat(4, 4, CV_8UC1, cv::Scalar(1)), out, 1.0f), -1);
    EXPECT_EQ(cvFilter::AddNoise(cv::Mat(), out), -1);
    // The smallest picture they do take.
    EXPECT_EQ(cvFilter::Pinch(positionPicture(2, 2), out, 0.5f, cv::Point(0, 0), 0.5f), 0);
}

TEST(RemoveReticulated, LinearLightLowersEveryChannel)
{
    removeReticulated descreen;
    cv::Mat highPass(2, 2, CV_32FC3, cv::Scalar::all(0.25));
    cv::Mat base(2, 2, CV_32FC3, cv::Scalar(0.5, 0.75, 0.9));
    cv::Mat out;
    // The expected values follow base + 2 × highPass − 1 per channel: 0.5 → 0, 0.75 → 0.25, 0.9 →
    // 0.4.
    descreen.Linear_Lighten(highPass, base, out);
    const cv::Vec3f pixel = out.at<cv::Vec3f>(1, 1);
    EXPECT_FLOAT_EQ(pixel[0], 0.0f);
    EXPECT_FLOAT_EQ(pixel[1], 0.25f);
    EXPECT_FLOAT_EQ(pixel[2], 0.4f);
}

TEST(RemoveReticulated, WritesItsPictureOrNothing)
{
    // It writes its picture into the working folder.
    const ScopedWorkingFolder working;
    // The file checks below use a relative name, so they depend on the working folder set up here.
    ASSERT_TRUE(working.isValid());
    removeReticulated descreen;

    cv::Mat empty;
    EXPECT_STREQ(descreen.start(empty), "");
    EXPECT_FALSE(QFile::exists(QStringLiteral("removeReticulated.jpg")));

    // A flat grey picture keeps its level: the inverted high pass is flat.
    cv::Mat flat(20, 30, CV_8UC3, cv::Scalar(90, 120, 150));
    EXPECT_STREQ(descreen.start(flat), "./removeReticulated.jpg");
    EXPECT_TRUE(QFile::exists(QStringLiteral("removeReticulated.jpg")));
    // start converts the caller's Mat in place to 32-bit float, so the test reads float pixels
    // from it.
    ASSERT_EQ(flat.type(), CV_32FC3);
    const cv::Vec3f pixel = flat.at<cv::Vec3f>(10, 10);
    // Each channel is expected about one level below its input, for blue anywhere from 87.5 to
    // 90.5.
    EXPECT_NEAR(pixel[0], 90 - 1, 1.5);
    EXPECT_NEAR(pixel[1], 120 - 1, 1.5);
    EXPECT_NEAR(pixel[2], 150 - 1, 1.5);
}

} // namespace
