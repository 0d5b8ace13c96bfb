// Tone curves: the spline table, mouse editing, the lookup tables applied to
// pictures (with and without a mask) and the dotted grid line.
#include "draw/toneCure.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <array>

namespace {

std::array<double, 256> table(cv::Curve &curve)
{
    std::array<double, 256> z{};
    // calcCurve fills one value per input level and returns 0; a failure is reported, but the
    // table still comes back.
    EXPECT_EQ(curve.calcCurve(z.data()), 0);
    return z;
}

void setPoints(cv::Curve &curve, std::vector<cv::Point> points)
{
    // After clearing, the curve holds exactly the given points, which the one- and two-point cases
    // below rely on.
    curve.clearPoints();
    for (const cv::Point &p : points)
        curve.addPoint(p);
}

TEST(ToneCurve, FreshCurveIsTheIdentity)
{
    cv::Curve curve;
    // A new curve runs from (0, 0) to (255, 255), so every level maps to itself.
    const auto z = table(curve);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(z[i], i) << i;

    cv::Curves set;
    cv::Mat picture(4, 5, CV_8UC3);
    cv::randu(picture, 0, 256);
    cv::Mat out;
    ASSERT_EQ(set.adjust(picture, out), 0);
    EXPECT_EQ(cv::norm(picture, out, cv::NORM_INF), 0);
}

TEST(ToneCurve, SplineThroughAMiddlePoint)
{
    cv::Curve curve;
    curve.addPoint(cv::Point(128, 200));
    ASSERT_EQ(curve.points.size(), 3u);
    const auto z = table(curve);
    EXPECT_DOUBLE_EQ(z[128], 200);
    EXPECT_DOUBLE_EQ(z[0], 0);
    EXPECT_DOUBLE_EQ(z[255], 255);
    // The spline must stay within 0..255 and never fall as the input rises.
    for (int i = 0; i < 256; ++i) {
        EXPECT_GE(z[i], 0);
        EXPECT_LE(z[i], 255);
        if (i > 0) {
            EXPECT_GE(z[i], z[i - 1]) << i;
        }
    }
}

TEST(ToneCurve, FewPointsGiveLinesOrTheInvertedRamp)
{
    cv::Curve curve;
    setPoints(curve, {cv::Point(50, 100)});
    // One point is expected to give the inverted ramp 255 − i whatever its position: 255 − 10 =
    // 245.
    EXPECT_EQ(table(curve)[10], 245);
    setPoints(curve, {cv::Point(50, 100), cv::Point(150, 200)});
    const auto z = table(curve);
    // Two points give a line between them that is flat outside them: levels up to 50 take 100,
    // levels from 150 take 200, and between them y = x + 50, so 100 → 150.
    EXPECT_EQ(z[0], 100);
    EXPECT_EQ(z[100], 150);
    EXPECT_EQ(z[200], 200);
}

TEST(ToneCurve, ClicksAddOrPickUpPoints)
{
    cv::Curve curve;
    // Mouse y counts down from the top, so window y 55 is curve value 255 − 55 = 200: the click
    // adds (128, 200) and makes it current.
    curve.mouseDown(128, 55);
    curve.mouseUp(128, 55);
    ASSERT_EQ(curve.points.size(), 3u);
    EXPECT_EQ(curve.points[1], cv::Point(128, 200));
    ASSERT_NE(curve.current, curve.points.end());
    EXPECT_EQ(*curve.current, cv::Point(128, 200));

    // (130, 90) is curve point (130, 165); this press picks up (128, 200) instead of adding a
    // point.
    curve.mouseDown(130, 90);
    EXPECT_EQ(curve.points.size(), 3u);
    EXPECT_EQ(*curve.current, cv::Point(128, 200));
    // Dragged to the left of its previous point, it stays.
    EXPECT_TRUE(curve.mouseMove(0, 100));
    EXPECT_EQ(curve.points[1], cv::Point(128, 200));
    EXPECT_TRUE(curve.mouseMove(140, 100));
    EXPECT_EQ(curve.points[1], cv::Point(140, 155));
    curve.mouseUp(140, 100);
    EXPECT_FALSE(curve.mouseMove(150, 100));
}

TEST(ToneCurve, DraggingOntoANeighbourMergesOnlyAboveTwoPoints)
{
    cv::Curve curve;
    curve.mouseDown(128, 55);
    // Onto the last point (255, 255): the dragged point gives way to it.
    EXPECT_TRUE(curve.mouseMove(254, 1));
    // The middle point is dropped and the end point (255, 255) becomes current.
    EXPECT_EQ(curve.points, (std::vector<cv::Point>{cv::Point(0, 0), cv::Point(255, 255)}));
    EXPECT_EQ(*curve.current, cv::Point(255, 255));
    curve.mouseUp(254, 1);

    cv::Curve two;
    two.mouseDown(0, 255);
    // With only the two ends, nudging either end by a few levels keeps both points.
    EXPECT_TRUE(two.mouseMove(3, 252));
    EXPECT_EQ(two.points.size(), 2u);
    two.mouseUp(3, 252);
    two.mouseDown(255, 0);
    EXPECT_TRUE(two.mouseMove(253, 2));
    EXPECT_EQ(two.points.size(), 2u);
}

TEST(ToneCurve, PointEditsKeepTheCurrentPointRight)
{
    cv::Curve curve;
    curve.mouseDown(128, 55);
    curve.mouseUp(128, 55);
    // current is an iterator into points, yet after (30, 40) is inserted ahead of it, it must
    // still name (128, 200).
    curve.addPoint(cv::Point(30, 40));
    EXPECT_EQ(*curve.current, cv::Point(128, 200));
    // (31, 41) is one level off (30, 40) and still deletes it; (60, 60) matches nothing.
    EXPECT_TRUE(curve.deletePoint(cv::Point(31, 41)));
    EXPECT_EQ(*curve.current, cv::Point(128, 200));
    EXPECT_FALSE(curve.deletePoint(cv::Point(60, 60)));
    // A moved current point stays current at its new place.
    EXPECT_TRUE(curve.movePoint(cv::Point(128, 200), 120, 180));
    EXPECT_EQ(*curve.current, cv::Point(120, 180));
    EXPECT_TRUE(curve.deletePoint(cv::Point(120, 180)));
    EXPECT_EQ(curve.current, curve.points.end());
}

TEST(ToneCurves, AllChannelCurveAppliesAfterTheChannelsOwn)
{
    cv::Curves set;
    setPoints(set.rgbCurve, {cv::Point(0, 255), cv::Point(255, 0)});
    cv::Mat picture(1, 1, CV_8UC3, cv::Scalar(30, 20, 10)); // blue, green, red
    cv::Mat out;
    ASSERT_EQ(set.adjust(picture, out), 0);
    // The all-channel curve inverts: BGR 30, 20, 10 become 225, 235, 245.
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(225, 235, 245));

    setPoints(set.redCurve, {cv::Point(0, 100), cv::Point(255, 100)});
    ASSERT_EQ(set.adjust(picture, out), 0);
    // The flat red curve sends red to 100 first, and the inversion then gives 255 − 100 = 155;
    // blue takes only the inversion.
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0)[2], 155);
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0)[0], 225);

    EXPECT_EQ(set.adjust(cv::Mat(), out), -1);
}

TEST(ToneCurves, MaskBlendsTablesAndSource)
{
    cv::Curves set;
    setPoints(set.rgbCurve, {cv::Point(0, 255), cv::Point(255, 0)});
    const cv::Mat picture(1, 3, CV_8UC3, cv::Scalar(40, 40, 40));
    cv::Mat mask(1, 3, CV_8UC1);
    mask.at<uchar>(0, 0) = 0;
    mask.at<uchar>(0, 1) = 255;
    mask.at<uchar>(0, 2) = 51;
    cv::Mat out;
    // Inverted 40 is 215; each pixel weights that by mask/255 and the source by the rest.
    ASSERT_EQ(set.adjust(picture, out, mask), 0);
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(40, 40, 40));
    EXPECT_EQ(out.at<cv::Vec3b>(0, 1), cv::Vec3b(215, 215, 215));
    // 51/255 is 0.2, so 215 × 0.2 + 40 × 0.8 = 43 + 32 = 75.
    EXPECT_EQ(out.at<cv::Vec3b>(0, 2)[0], static_cast<int>(215 * 51 / 255.0 + 40 * 204 / 255.0));
    // A mask of another size is refused.
    EXPECT_EQ(set.adjust(picture, out, cv::Mat(2, 2, CV_8UC1, cv::Scalar(0))), -1);
}

TEST(ToneCurves, OneChannelPicturesAreRefused)
{
    cv::Curves set;
    cv::Mat out;
    EXPECT_EQ(set.adjust(cv::Mat(3, 3, CV_8UC1, cv::Scalar(5)), out), -1);
    EXPECT_TRUE(out.empty());
}

TEST(DotLine, DashesEndAtTheSecondPoint)
{
    cv::Mat canvas(5, 40, CV_8UC3, cv::Scalar::all(255));
    // With dashes of four on and four off from x 0, pixels 0..3 and 8..11 are inked and 4..7 are
    // blank; pixel 21 would fall in the gap at 20..23 but is inked because the line ends at the
    // second point, and 25 lies beyond it.
    cv::dot_line(canvas, cv::Point(0, 2), cv::Point(21, 2), cv::Scalar(0, 0, 0), 1, 8, 4, 4);
    auto inked = [&](int x) { return canvas.at<cv::Vec3b>(2, x) == cv::Vec3b(0, 0, 0); };
    EXPECT_TRUE(inked(0));
    EXPECT_TRUE(inked(3));
    EXPECT_FALSE(inked(6));
    EXPECT_TRUE(inked(8));
    EXPECT_TRUE(inked(21));
    EXPECT_FALSE(inked(25));

    cv::Mat untouched(5, 5, CV_8UC3, cv::Scalar::all(255));
    cv::dot_line(untouched, cv::Point(2, 2), cv::Point(2, 2), cv::Scalar(0, 0, 0));
    EXPECT_EQ(cv::countNonZero(untouched.reshape(1) != 255), 0);
}

TEST(ToneCurve, DrawingShowsGridCurveAndPoints)
{
    cv::Curve curve;
    curve.mouseDown(128, 55);
    cv::Mat drawing;
    curve.draw(drawing);
    ASSERT_EQ(drawing.size(), cv::Size(256, 256));
    // The current point is a filled square, the curve passes through it.
    EXPECT_EQ(drawing.at<cv::Vec3b>(55, 128), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(drawing.at<cv::Vec3b>(56, 127), cv::Vec3b(0, 0, 0));
    // The top border is a red dotted line.
    EXPECT_EQ(drawing.at<cv::Vec3b>(0, 1), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(drawing.at<cv::Vec3b>(200, 10), cv::Vec3b(255, 255, 255));
}

} // namespace
