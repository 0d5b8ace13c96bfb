// The scan self-test check: verdicts on clean and spotted sheets, its lines
// and pictures, the region, the exclusion areas and the ring spacing.

#include "scanTestSupport.h"

#include "test/scanTestSteps.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QFile>

using namespace scantest;

namespace {

// The smallest configuration that works: an integer blockMean of 20. The fault suite shows that
// any other form is refused.
const std::string kConfig = R"({"blockMean":20})";

class ScanCheck : public ScanTestCase
{
};

TEST_F(ScanCheck, CleanA4SheetPassesWithEightLinesAndItsPictures)
{
    const std::string sheet = save("page.jpg", greySheet(kA4Width, kA4Height, 200));
    const CheckRun run = check(sheet, kConfig);

    EXPECT_EQ(run.result, 0);
    // With no region and no exclusion areas, the check prints mask size 0 and an empty roi. A
    // uniform 200 sheet gives a block spread of 0 and grey statistics of 200.
    const std::vector<std::string> expected = {
        "mask.size():0",    "roi:[0 x 0 from (0, 0)]", "colorName:grey",
        "blockMean:20",     "blockMax:200,blockMin:200,blockDiff:0",
        "meanGray:200",     "grayMin:200",             "grayMax:200"};
    EXPECT_EQ(run.lines, expected);
    EXPECT_TRUE(run.points.empty());

    const cv::Mat result = cv::imread(resultPath());
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result.size(), cv::Size(kA4Width, kA4Height));
    // The margin region: 75 pixels off left and right, 150 off top and bottom.
    EXPECT_EQ(cv::imread(file("..\\bin\\gray.jpg")).size(), cv::Size(2330, 3208));
    EXPECT_EQ(cv::imread(file("..\\bin\\canvas.jpg")).size(), cv::Size(kA4Width, kA4Height));
    EXPECT_TRUE(exists("..\\bin\\blur.jpg"));
    EXPECT_TRUE(exists("..\\bin\\color.jpg"));
}

// A 50 x 50 patch on an A4 sheet moves the block means by about ten, so only
// the band around the mean grey decides.
TEST_F(ScanCheck, PatchIsASpotOnlyPastTheBand)
{
    struct Case
    {
        int value;
        int result;
        size_t rings;
    };
    // With the default band of +30/−30 around mean 200, the value 231 (+31) and 169 (−31) are
    // outside and yield one ring. The values 230 (+30) and 170 (−30) stay inside and pass, so the
    // band edges themselves count as inside.
    const Case cases[] = {{231, -1, 1}, {230, 0, 0}, {169, -1, 1}, {170, 0, 0}};
    const cv::Point patch(1200, 1600); // picture pixels
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        cv::Mat sheet = greySheet(kA4Width, kA4Height, 200);
        sheet(cv::Rect(patch, cv::Size(50, 50))).setTo(cv::Scalar::all(c.value));
        // A dark patch would pull the mean grey just under 200; a faint
        // lighter area keeps it at 200 without leaving the band.
        if (c.value < 200)
            sheet(cv::Rect(300, 2500, 400, 200)).setTo(cv::Scalar::all(201));
        // PNG keeps the grey values exact, which the one-step boundary cases need.
        const CheckRun run = check(save("page.png", sheet), kConfig);

        EXPECT_EQ(run.result, c.result);
        ASSERT_EQ(run.points.size(), c.rings);
        // Eight lines even on failure: a spot is judged after all the statistics have been
        // printed. In contrast, a block-spread failure stops after five lines.
        ASSERT_EQ(run.lines.size(), 8u);
        EXPECT_EQ(run.lines[5], "meanGray:200");
        if (c.rings == 1) {
            // The first candidate: near the patch's top-left corner.
            EXPECT_NEAR(run.points[0].x, patch.x, 5);
            EXPECT_NEAR(run.points[0].y, patch.y, 5);
            // The ring is on the result picture: black outer circle.
            const cv::Mat result = cv::imread(resultPath(), cv::IMREAD_GRAYSCALE);
            EXPECT_LT(result.at<uchar>(run.points[0] + cv::Point(0, 30)), 40);
        }
    }
}

TEST_F(ScanCheck, ResultPictureInTheFormatOfItsName)
{
    cv::Mat sheet = greySheet(600, 900, 200);
    // One 3×3 patch of 100 on a 200 sheet gives exactly one ring and a −1 verdict in every case
    // below.
    sheet(cv::Rect(300, 400, 3, 3)).setTo(cv::Scalar::all(100));
    const std::string page = save("page.png", sheet);
    struct Case
    {
        const char *name;
        const char *signature; // first bytes of the file; empty: not written
    };
    // The written format follows the extension, and ".PNG" in capitals still gives PNG. An
    // unwritable folder or a missing extension writes nothing, and the log then names the file.
    const Case cases[] = {{"scanTestOut.jpg", "\xFF\xD8\xFF"},
                          {"scanTestOut.PNG", "\x89PNG"},
                          {"no/such/folder/out.jpg", ""},
                          {"noextension", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // resultName is what resultPath reads, so the next check writes to this name.
        resultName = c.name;
        const CheckRun run = check(page, kConfig);
        // The verdict does not depend on where the picture could go.
        EXPECT_EQ(run.result, -1);
        EXPECT_EQ(run.points.size(), 1u);
        QFile result(QString::fromStdString(resultPath()));
        // An empty signature marks the cases where no file may appear.
        if (*c.signature == 0) {
            EXPECT_FALSE(result.exists());
            EXPECT_NE(run.log.find(c.name), std::string::npos) << run.log;
            continue;
        }
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        const QByteArray bytes = result.readAll();
        EXPECT_TRUE(bytes.startsWith(c.signature));
        const cv::Mat written = cv::imread(resultPath());
        ASSERT_FALSE(written.empty());
        // The black outer ring is on it.
        EXPECT_LT(written.at<cv::Vec3b>(run.points[0] + cv::Point(0, 30))[0], 40);
        QFile colour(QString::fromStdString(file("..\\bin\\color.jpg")));
        ASSERT_TRUE(colour.open(QIODevice::ReadOnly));
        // For a .jpg name the result file is byte-identical to color.jpg.
        if (QString::fromLatin1(c.name).endsWith(QLatin1String(".jpg"))) {
            EXPECT_EQ(colour.readAll(), bytes);
        }
    }
}

TEST_F(ScanCheck, BlockSpreadReachingTheLimitFails)
{
    struct Case
    {
        int rightHalf;
        int result;
        size_t lines;
        const char *spreadLine;
    };
    // The right half at 220 against 200 gives a spread of 20, which reaches blockMean 20 and
    // fails. At 219 the spread of 19 passes. A spread failure still writes canvas.jpg but neither
    // the result picture nor gray.jpg.
    const Case cases[] = {{220, -1, 5, "blockMax:220,blockMin:200,blockDiff:20"},
                          {219, 0, 8, "blockMax:219,blockMin:200,blockDiff:19"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rightHalf);
        // Removes the previous case's outputs so the exists checks reflect this case alone.
        QFile::remove(QString::fromStdString(resultPath()));
        QFile::remove(QString::fromStdString(file("..\\bin\\gray.jpg")));
        cv::Mat sheet = greySheet(600, 900, 200);
        sheet.colRange(300, 600).setTo(cv::Scalar::all(c.rightHalf));
        const CheckRun run = check(save("page.png", sheet), kConfig);

        EXPECT_EQ(run.result, c.result);
        ASSERT_EQ(run.lines.size(), c.lines);
        EXPECT_EQ(run.lines[4], c.spreadLine);
        EXPECT_TRUE(exists("..\\bin\\canvas.jpg"));
        EXPECT_EQ(exists("scanTestOut.jpg"), c.result == 0);
        EXPECT_EQ(exists("..\\bin\\gray.jpg"), c.result == 0);
    }
}

TEST_F(ScanCheck, BlocksAreMeasuredOnTheBlueChannel)
{
    // Red alone varies: grey would spread by about 6, blue not at all.
    cv::Mat sheet = greySheet(600, 900, 200);
    // OpenCV orders channels BGR, so only red is 220 here. With blockMean 1, any blue spread of 1
    // or more would already reach the limit, yet the printed spread is 0.
    sheet.colRange(300, 600).setTo(cv::Scalar(200, 200, 220));
    const CheckRun run = check(save("page.png", sheet), R"({"blockMean":1})");
    ASSERT_GE(run.lines.size(), 5u);
    EXPECT_EQ(run.lines[4], "blockMax:200,blockMin:200,blockDiff:0");
}

TEST_F(ScanCheck, GivenRegionIsCheckedAsItStands)
{
    cv::Mat sheet = greySheet(1000, 1000, 200);
    sheet(cv::Rect(400, 500, 6, 6)).setTo(cv::Scalar::all(0));  // inside the region
    sheet(cv::Rect(40, 40, 6, 6)).setTo(cv::Scalar::all(0));    // outside it
    // A given region is used without margins. gray.jpg is exactly 800×600, and the spot at (40,40)
    // outside it is ignored. Points come back in picture coordinates, near (400,500).
    const CheckRun run = check(save("page.png", sheet), kConfig, cv::Rect(100, 200, 800, 600));

    EXPECT_EQ(run.result, -1);
    ASSERT_GE(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[1], "roi:[800 x 600 from (100, 200)]");
    EXPECT_EQ(cv::imread(file("..\\bin\\gray.jpg")).size(), cv::Size(800, 600));
    ASSERT_EQ(run.points.size(), 1u);
    EXPECT_NEAR(run.points[0].x, 400, 4);
    EXPECT_NEAR(run.points[0].y, 500, 4);
}

TEST_F(ScanCheck, ExcludedAreasAreNeitherCountedNorRinged)
{
    cv::Mat sheet = greySheet(1000, 1000, 200);
    sheet(cv::Rect(400, 500, 6, 6)).setTo(cv::Scalar::all(0));
    // This square from (380,480) to (430,530) encloses the 6×6 spot at (400..405, 500..505).
    const std::vector<cv::Point> around = {{380, 480}, {430, 480}, {430, 530}, {380, 530}};
    const CheckRun run = check(save("page.png", sheet), kConfig, cv::Rect(100, 200, 800, 600), 30,
                               -30, {around});

    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.points.empty());
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0], "mask.size():1");
    const cv::Mat canvas = cv::imread(file("..\\bin\\canvas.jpg"), cv::IMREAD_GRAYSCALE);
    // at takes row then column. The pixel inside the excluded square reads bright, and one above
    // the region (y 100 < 200) reads dark.
    EXPECT_GT(canvas.at<uchar>(505, 405), 200);
    EXPECT_LT(canvas.at<uchar>(100, 100), 50);
}

// Single dark pixels: after the blur only the pixel itself leaves the band
// (about 22 below the mean, its neighbours about 15), so each spot is one
// candidate at a known place.
TEST_F(ScanCheck, RingsKeepTheirSpacing)
{
    struct Case
    {
        const char *name;
        std::vector<cv::Point> spots; // region pixels
        std::vector<cv::Point> rings; // region pixels
    };
    // A spot 65 pixels from an earlier ring gets no ring of its own, but one 66 away does. A spot
    // near the region's corner fails the check without any ring. In the last case (340,300) is
    // only 40 from the ring at (300,300) and is skipped.
    const Case cases[] = {
        {"65 apart", {{200, 200}, {265, 200}}, {{200, 200}}},
        {"66 apart", {{200, 200}, {266, 200}}, {{200, 200}, {266, 200}}},
        {"near the corner", {{20, 20}}, {}},
        {"corner, then far", {{20, 20}, {300, 300}, {340, 300}}, {{300, 300}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat sheet = greySheet(600, 900, 200);
        for (const cv::Point &spot : c.spots)
            sheet.at<cv::Vec3b>(spot + kMarginOffset) = cv::Vec3b(0, 0, 0);
        // A lower limit of −19 lies between the dark pixel's dip of about 22 and its neighbours'
        // dip of about 15.
        const CheckRun run = check(save("page.png", sheet), kConfig, cv::Rect(), 30, -19);

        EXPECT_EQ(run.result, -1);
        std::vector<cv::Point> expected;
        for (const cv::Point &ring : c.rings)
            expected.push_back(ring + kMarginOffset);
        EXPECT_EQ(run.points, expected);
    }
}

TEST_F(ScanCheck, ColourNameOfTheWholeSheet)
{
    struct Case
    {
        cv::Scalar bgr;
        const char *line;
    };
    const Case cases[] = {{cv::Scalar(0, 0, 255), "colorName:red"},
                          {cv::Scalar(0, 200, 0), "colorName:green"},
                          {cv::Scalar(240, 240, 240), "colorName:white"},
                          {cv::Scalar(20, 20, 20), "colorName:black"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const CheckRun run = check(save("page.png", cv::Mat(900, 600, CV_8UC3, c.bgr)), kConfig);
        ASSERT_GE(run.lines.size(), 3u);
        EXPECT_EQ(run.lines[2], c.line);
    }
}

// colourName looks up an HSV triple in a table of named ranges. A later matching rule replaces an
// earlier one, so 5/43/100 is red by hue but ends as grey. Values that fall between ranges, such
// as hue 10.5 or saturation 35 at high brightness, give "". The optional list limits which names
// can match: blue is not in it and gives "", while green is.
TEST(ScanCheckColourTable, LaterRulesWinAndGapsMatchNothing)
{
    struct Case
    {
        double h, s, v;
        const char *name;
    };
    const Case cases[] = {
        {5, 43, 100, "grey"},  // red, then grey replaces it
        {10.5, 100, 100, ""},  // between red and orange
        {5, 100, 100, "red"},     {170, 100, 100, "red"},   {18, 100, 100, "orange"},
        {30, 100, 100, "yellow"}, {60, 100, 100, "green"},  {90, 100, 100, "cyan"},
        {110, 100, 100, "blue"},  {140, 100, 100, "purple"}, {90, 0, 30, "black"},
        {0, 20, 230, "white"},    {0, 35, 230, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "/" << c.s << "/" << c.v);
        EXPECT_EQ(scanTestSteps::colourName(c.h, c.s, c.v), c.name);
    }
    EXPECT_EQ(scanTestSteps::colourName(110, 100, 100, {"red", "green"}), "");
    EXPECT_EQ(scanTestSteps::colourName(60, 100, 100, {"red", "green"}), "green");
}

} // namespace
