// Background replacement on two-colour pictures with a fixed random seed.
#include "draw/backgroudSwitch.h"

#include <QSignalSpy>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

// Lets QVariant and QSignalSpy hold the cv::Mat argument of sendImage.
Q_DECLARE_METATYPE(cv::Mat)

namespace {

// Both colours are given in BGR order, as OpenCV stores pixels.
const cv::Vec3b kGrey(200, 200, 200);   // blue, green, red
const cv::Vec3b kDark(30, 60, 90);

// Swaps a BGR colour into RGB order, the order the output is compared in; kept pixels come out
// with their channels swapped.
cv::Vec3b rgb(const cv::Vec3b &bgr)
{
    return cv::Vec3b(bgr[2], bgr[1], bgr[0]);
}

class BackgroundTest : public ::testing::Test
{
protected:
    // A fixed state for OpenCV's shared generator makes any random step in the replacement repeat
    // from run to run.
    void SetUp() override { cv::theRNG().state = 0x1234567; }
    // No parent; the fixture owns it.
    backgroudSwitch replacer{nullptr};
};

TEST_F(BackgroundTest, SampleColourIsReplacedAndTheRestKept)
{
    // 40 x 40: grey in the top-left area (where the sample lies), dark in the
    // lower-right quarter.
    cv::Mat picture(40, 40, CV_8UC3, cv::Scalar(kGrey[0], kGrey[1], kGrey[2]));
    picture(cv::Rect(20, 20, 20, 20)).setTo(cv::Scalar(kDark[0], kDark[1], kDark[2]));

    // Colour types and the RGB colour each gives: 0, 1 and 2 each give one full channel, and 7
    // gives white.
    const struct
    {
        int colorType;
        cv::Vec3b rgbColour;
    } cases[] = {{0, cv::Vec3b(0, 0, 255)}, {1, cv::Vec3b(0, 255, 0)}, {2, cv::Vec3b(255, 0, 0)},
                 {7, cv::Vec3b(255, 255, 255)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colorType);
        const cv::Mat out = replacer.replaceBackground(picture, c.colorType);
        ASSERT_EQ(out.size(), picture.size());
        EXPECT_EQ(out.at<cv::Vec3b>(5, 5), c.rgbColour);
        EXPECT_EQ(out.at<cv::Vec3b>(0, 39), c.rgbColour);
        // The dark quarter is kept, only reordered to RGB.
        EXPECT_EQ(out.at<cv::Vec3b>(30, 30), rgb(kDark));
        // Only along the border (about two pixels) are the two blended.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // Distance to the nearer of the border lines x = 20 and y = 20. Pixels within 2 of
                // them, next to the dark quarter, are skipped as blended; every other pixel must
                // be exactly replaced or exactly kept.
                const int distance = std::min(std::abs(x - 20), std::abs(y - 20));
                const bool inDark = x >= 20 && y >= 20;
                if (distance <= 2 && (inDark || x >= 17 || y >= 17))
                    continue;
                ASSERT_EQ(out.at<cv::Vec3b>(y, x), inDark ? rgb(kDark) : c.rgbColour) << x << "," << y;
            }
    }
}

TEST_F(BackgroundTest, SampleIndexFollowsTheRowCount)
{
    // 100 rows, 300 columns: sample 202 is row 0, column 202, which lies in
    // the grey right part; the left part is dark.
    cv::Mat picture(100, 300, CV_8UC3, cv::Scalar(kDark[0], kDark[1], kDark[2]));
    picture(cv::Rect(150, 0, 150, 100)).setTo(cv::Scalar(kGrey[0], kGrey[1], kGrey[2]));
    const cv::Mat out = replacer.replaceBackground(picture, 0);
    ASSERT_FALSE(out.empty());
    // The grey right part takes the colour, and the dark left part is kept.
    EXPECT_EQ(out.at<cv::Vec3b>(50, 250), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(out.at<cv::Vec3b>(50, 50), rgb(kDark));
}

TEST_F(BackgroundTest, SlotEmitsTheResultWithItsTexts)
{
    // Needed at run time so the spy can store the cv::Mat argument.
    qRegisterMetaType<cv::Mat>();
    QSignalSpy spy(&replacer, &backgroudSwitch::sendImage);
    cv::Mat picture(9, 9, CV_8UC3, cv::Scalar(kGrey[0], kGrey[1], kGrey[2]));
    picture(cv::Rect(5, 5, 4, 4)).setTo(cv::Scalar(kDark[0], kDark[1], kDark[2]));
    // Replaces with type 0 and emits once, passing the two texts through.
    replacer.getImage(picture, 0, QStringLiteral("in"), QStringLiteral("out"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("in"));
    EXPECT_EQ(spy.at(0).at(2).toString(), QStringLiteral("out"));
    // The top-left grey pixel of the 9 by 9 picture becomes (0, 0, 255).
    EXPECT_EQ(spy.at(0).at(0).value<cv::Mat>().at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
}

TEST_F(BackgroundTest, PicturesItCannotSampleAreRefused)
{
    qRegisterMetaType<cv::Mat>();
    QSignalSpy spy(&replacer, &backgroudSwitch::sendImage);
    // Empty, 2 by 2, 3 rows by 2 columns, one channel and four channels: none of these can be
    // sampled.
    const cv::Mat inputs[] = {cv::Mat(), cv::Mat(2, 2, CV_8UC3, cv::Scalar::all(1)),
                              cv::Mat(3, 2, CV_8UC3, cv::Scalar::all(1)), cv::Mat(5, 5, CV_8UC1, cv::Scalar(1)),
                              cv::Mat(5, 5, CV_8UC4, cv::Scalar::all(1))};
    for (const cv::Mat &input : inputs) {
        // A clone keeps input unchanged for the getImage call that follows.
        cv::Mat copy = input.clone();
        EXPECT_TRUE(replacer.replaceBackground(copy, 0).empty());
        replacer.getImage(input, 0, QString(), QString());
    }
    // Refused pictures emit nothing.
    EXPECT_EQ(spy.count(), 0);
    // The smallest picture it takes.
    cv::Mat smallest(3, 3, CV_8UC3, cv::Scalar::all(50));
    // A 3 by 3 three-channel picture is accepted.
    EXPECT_FALSE(replacer.replaceBackground(smallest, 0).empty());
}

} // namespace
