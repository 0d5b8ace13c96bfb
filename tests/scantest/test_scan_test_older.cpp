// The older free form of the check (smoke test) and the solid test pictures.

#include "scanTestSupport.h"

#include "test/scanTest.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <functional>

using namespace scantest;

namespace {

class ScanTestOlder : public ScanTestCase
{
};

TEST_F(ScanTestOlder, JudgesCleanAndSpottedSheets)
{
    // Grey level 200 on a 1240×1754 sheet; the clean case below uses the same size and level, so
    // the black square added next is the only difference.
    cv::Mat spotted = greySheet(1240, 1754, 200);
    cv::rectangle(spotted, cv::Rect(500, 700, 60, 60), cv::Scalar::all(0), cv::FILLED);
    struct Case
    {
        const char *name;
        std::string path;
        int result;
        const char *verdict;
    };
    // The clean full-size sheet must pass with 0 and the verdict "scan  is good", with its two
    // spaces as compared. The spotted sheet, a 100×200 sheet and a path that was never written
    // must each give -1 and "scan not good".
    const Case cases[] = {
        {"clean", save("clean.jpg", greySheet(1240, 1754, 200)), 0, "scan  is good"},
        {"spotted", save("spotted.jpg", spotted), -1, "scan not good"},
        {"too small", save("small.jpg", greySheet(100, 200, 200)), -1, "scan not good"},
        {"missing", file("missing.jpg"), -1, "scan not good"},
    };
    // Each case checks the return value and the last line that checkOlder collected, which holds
    // the verdict.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        EXPECT_EQ(checkOlder(c.path, lines), c.result);
        // Asserted rather than expected, so that lines.back() is never called on an empty vector.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.verdict);
    }
    ::testing::internal::CaptureStdout();
    // With a null path the verdict goes to stdout, so it is captured and compared there, trailing
    // newline included.
    EXPECT_EQ(image_scan_test(nullptr), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "scan not good\n");
}

TEST_F(ScanTestOlder, NamesOnlyRedAndGreen)
{
    struct Case
    {
        cv::Scalar bgr;
        const char *line;
    };
    // Colours are in BGR order, so (0,0,255) is pure red. A green of 200 is still named, while
    // pure blue gets only the bare prefix "colorName:".
    const Case cases[] = {{cv::Scalar(0, 0, 255), "colorName:red"},
                          {cv::Scalar(0, 200, 0), "colorName:green"},
                          {cv::Scalar(255, 0, 0), "colorName:"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> lines;
        // The return value is ignored here; only the first collected line, the colour name, is
        // checked.
        checkOlder(save("sheet.png", cv::Mat(600, 400, CV_8UC3, c.bgr)), lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.line);
    }
}

TEST_F(ScanTestOlder, TestPicturesFromBothForms)
{
    using Born = std::function<void(std::string, int, int)>;
    // The picture maker is reached once through a scanTest member and once through the free
    // function, and the same checks run on both.
    const Born forms[] = {[](std::string folder, int rows, int cols) {
                              scanTest().image_born(std::move(folder), rows, cols);
                          },
                          [](std::string folder, int rows, int cols) {
                              image_born(std::move(folder), rows, cols);
                          }};
    for (size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE(i);
        // The "folder" is joined to the file names by plain concatenation, so the pictures land at
        // names such as "born0_red.jpg".
        const std::string folder = file("born" + std::to_string(i) + "_");
        forms[i](folder, 30, 40);
        const cv::Mat red = cv::imread(folder + "red.jpg");
        const cv::Mat green = cv::imread(folder + "green.jpg");
        ASSERT_FALSE(red.empty());
        ASSERT_FALSE(green.empty());
        // cv::Size is (width, height), so 30 rows and 40 columns read back as Size(40, 30).
        EXPECT_EQ(red.size(), cv::Size(40, 30));
        EXPECT_EQ(green.size(), cv::Size(40, 30));
        const cv::Scalar redMean = cv::mean(red), greenMean = cv::mean(green);
        // The means come back in B, G, R order: index 2 is red and index 0 is blue. The loose
        // limits leave room for JPEG loss.
        EXPECT_GT(redMean[2], 240);
        EXPECT_LT(redMean[1] + redMean[0], 15);
        EXPECT_GT(greenMean[1], 240);
        EXPECT_LT(greenMean[2] + greenMean[0], 15);

        // No picture of no pixels, and no crash.
        forms[i](file("empty" + std::to_string(i) + "_"), 0, 40);
        // Zero rows must leave no red picture behind for that prefix.
        EXPECT_FALSE(exists("empty" + std::to_string(i) + "_red.jpg"));
    }
}

} // namespace
