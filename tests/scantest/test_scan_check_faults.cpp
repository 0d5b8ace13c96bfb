// The scan self-test check with input it cannot use: it answers -1 with a
// log line, or checks what it can, and never ends the program.

#include "scanTestSupport.h"

#include "jpegBomb.h"
#include "test/scanTest.h"

#include <opencv2/imgcodecs.hpp>

#include <QFile>

using namespace scantest;

namespace {

// A valid configuration for every case where the configuration is not itself under test.
const std::string kConfig = R"({"blockMean":20})";

class ScanCheckFaults : public ScanTestCase
{
};

TEST_F(ScanCheckFaults, ConfigurationWithoutAnIntegerBlockMean)
{
    const std::string sheet = save("page.png", greySheet(600, 900, 200));
    // None of these gives an integer blockMean: an empty object, a string, a fraction, an array, a
    // bare word, truncated JSON and empty text. Each must answer −1, mention blockMean in the log
    // and write no result.
    const char *const configurations[] = {"{}",  R"({"blockMean":"20"})", R"({"blockMean":20.5})",
                                          "[20]", "blockMean",            R"({"blockMean":)",
                                          ""};
    for (const char *configuration : configurations) {
        SCOPED_TRACE(configuration);
        const CheckRun run = check(sheet, configuration);
        EXPECT_EQ(run.result, -1);
        EXPECT_NE(run.log.find("blockMean"), std::string::npos) << run.log;
        EXPECT_FALSE(exists("scanTestOut.jpg"));
    }
}

TEST_F(ScanCheckFaults, MissingArguments)
{
    std::string sheet = save("page.png", greySheet(600, 900, 200));
    std::string result = resultPath();
    std::string config = kConfig;
    cv::Rect region;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Point> points;
    scanTest tester;
    // A null configuration, a null picture path and a null result path each give −1 instead of
    // stopping the program.
    EXPECT_EQ(tester.image_scan_test(sheet.data(), 30, -30, result.data(), region, contours, points,
                                     nullptr),
              -1);
    EXPECT_EQ(tester.image_scan_test(nullptr, 30, -30, result.data(), region, contours, points,
                                     config.data()),
              -1);
    EXPECT_EQ(tester.image_scan_test(sheet.data(), 30, -30, nullptr, region, contours, points,
                                     config.data()),
              -1);
}

TEST_F(ScanCheckFaults, PictureKinds)
{
    cv::Mat grey(900, 600, CV_8UC1, cv::Scalar(200));
    cv::Mat withAlpha(900, 600, CV_8UC4, cv::Scalar(200, 200, 200, 255));
    // 51400 is 200 × 257, the 16-bit sample that corresponds to 8-bit 200.
    cv::Mat deep(900, 600, CV_16UC3, cv::Scalar::all(51400));
    // Writes raw bytes under the working directory, expects every byte to be written and returns
    // the file's path.
    auto written = [this](const char *name, const QByteArray &bytes) {
        QFile out(QString::fromStdString(file(name)));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        return file(name);
    };

    struct Case
    {
        const char *name;
        std::string path;
        int result;
        bool printed;
    };
    const Case cases[] = {
        {"grey", save("grey.png", grey), 0, true},
        {"four channels", save("alpha.png", withAlpha), 0, true},
        // The picture reader takes 16-bit samples to 8 bits, as it reads
        // every picture: the same page as the grey one.
        {"16 bits", save("deep.png", deep), 0, true},
        {"not a picture", written("notapicture.jpg", "this is not a JPEG picture"), -1, false},
        {"missing", file("missing.jpg"), -1, false},
        // Refused by the JPEG gate before any decoding.
        {"10,001 scans", written("scans.jpg", jpegbomb::manyScans(8192, 10000)), -1, false},
        {"claims 32000 x 32000", written("claim.jpg", jpegbomb::claimingSize(QSize(32000, 32000))), -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(resultPath()));
        const CheckRun run = check(c.path, kConfig);
        EXPECT_EQ(run.result, c.result);
        // Standard-output lines appear only when the picture could be read. Each refused file
        // prints nothing, so it is turned away before any statistics.
        EXPECT_EQ(!run.lines.empty(), c.printed);
        if (c.result == 0) {
            // The rings need colour: the result is a three-channel picture.
            const cv::Mat result = cv::imread(resultPath(), cv::IMREAD_UNCHANGED);
            EXPECT_EQ(result.channels(), 3);
        } else {
            EXPECT_FALSE(run.log.empty());
            EXPECT_FALSE(exists("scanTestOut.jpg"));
        }
    }
}

TEST_F(ScanCheckFaults, RegionsThatDoNotFitThePicture)
{
    struct Case
    {
        const char *name;
        cv::Size picture;
        cv::Rect region;
        int result;
        cv::Size checked; // size of the grey region picture when checked
    };
    // Regions are clipped to the picture: (−50,−50,300,300) becomes 250×250 and (500,800,200,200)
    // on 600×900 becomes 100×100. The smallest region accepted is 24 wide and 40 high. Without a
    // region the margins remove 150 and 300 pixels: 100×200 goes negative, 151×301 leaves 1×1, and
    // 174×340 leaves exactly 24×40.
    const Case cases[] = {
        {"outside", {600, 900}, {5000, 5000, 100, 100}, -1, {}},
        {"over the top-left corner", {600, 900}, {-50, -50, 300, 300}, 0, {250, 250}},
        {"over the bottom-right corner", {600, 900}, {500, 800, 200, 200}, 0, {100, 100}},
        {"negative size", {600, 900}, {10, 10, -100, 100}, -1, {}},
        {"under 24 x 40", {600, 900}, {10, 10, 23, 100}, -1, {}},
        {"exactly 24 x 40", {600, 900}, {10, 10, 24, 40}, 0, {24, 40}},
        {"margins past the picture", {100, 200}, {}, -1, {}},
        {"margin region 1 x 1", {151, 301}, {}, -1, {}},
        {"margin region 24 x 40", {174, 340}, {}, 0, {24, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's gray.jpg so the size check sees only this case.
        QFile::remove(QString::fromStdString(file("..\\bin\\gray.jpg")));
        const std::string sheet =
            save("page.png", greySheet(c.picture.width, c.picture.height, 200));
        const CheckRun run = check(sheet, kConfig, c.region);
        EXPECT_EQ(run.result, c.result);
        ASSERT_GE(run.lines.size(), 2u);
        std::ostringstream given;
        // The roi line prints the region as given, before clipping, in cv::Rect's stream form.
        given << "roi:" << c.region;
        EXPECT_EQ(run.lines[1], given.str());
        if (c.result == 0)
            EXPECT_EQ(cv::imread(file("..\\bin\\gray.jpg")).size(), c.checked);
        else
            EXPECT_NE(run.log.find("region"), std::string::npos) << run.log;
    }
}

TEST_F(ScanCheckFaults, OddContours)
{
    const std::string sheet = save("page.png", greySheet(600, 900, 200));
    // An empty contour, one that runs far off the picture and a single point are all tolerated,
    // and the clean sheet still passes.
    const std::vector<std::vector<cv::Point>> contours = {
        {}, {{-100, -100}, {5000, -100}, {5000, 20}}, {{10, 10}}};
    const CheckRun run = check(sheet, kConfig, cv::Rect(), 30, -30, contours);
    EXPECT_EQ(run.result, 0);
}

} // namespace
