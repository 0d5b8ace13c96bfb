// Test pictures and the intermediate-picture writer of the scan self-test.

#include "test/scanTest.h"

#include "common/kivLog.h"
#include "test/scanTestSteps.h"

#include <utility>

void debug(const std::string &name, cv::Mat &picture)
{
    scanTestSteps::writePicture(name, picture);
}

void image_born(std::string folder, int rows, int cols)
{
    // Zero or negative sizes are logged and write nothing, so neither file is created.
    if (rows <= 0 || cols <= 0) {
        KIV_LOG_ERROR("no test pictures of {} x {} pixels", cols, rows);
        return;
    }
    // The scalars are in blue-green-red order, so (0,0,255) is pure red and (0,255,0) pure green.
    cv::Mat red(rows, cols, CV_8UC3, cv::Scalar(0, 0, 255));
    debug(folder + "red.jpg", red);
    cv::Mat green(rows, cols, CV_8UC3, cv::Scalar(0, 255, 0));
    debug(folder + "green.jpg", green);
}

// Only forwards to the free function and uses nothing of the object.
void scanTest::image_born(std::string folder, int rows, int cols)
{
    ::image_born(std::move(folder), rows, cols);
}
