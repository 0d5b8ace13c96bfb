#ifndef SCANTEST_H
#define SCANTEST_H

// The scan self-test: checks a scanned sheet for an uneven surface (block
// means spreading too far) and for spots (blurred grey values leaving a band
// around the mean), rings every spot on a copy of the picture and writes it to
// a result file. Runs synchronously on the caller's thread and keeps nothing
// between calls.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

class scanTest
{
public:
    scanTest();

    // 0 when the picture passes, -1 when it fails or cannot be checked.
    //  picture        path of the picture file (UTF-8)
    //  upper, lower   a blurred grey value more than `upper` above the mean,
    //                 or with a difference below `lower`, is a spot candidate
    //  resultPath     where the ringed picture goes
    //  region         area to check in picture pixels; all zero: the picture
    //                 less 75 pixels left and right and 150 top and bottom
    //  contours       polygons left out of the spot search (may be empty)
    //  points         receives the centres of the rings drawn
    //  configuration  JSON object whose integer "blockMean" bounds the spread
    // Also prints eight diagnostic lines to the standard output and writes
    // intermediate pictures into the working directory.
    int image_scan_test(char *picture, int upper, int lower, char *resultPath, cv::Rect &region,
                        std::vector<std::vector<cv::Point>> &contours,
                        std::vector<cv::Point> &points, char *configuration);

    // Writes a rows x cols pure red picture to folder + "red.jpg" and a pure
    // green one to folder + "green.jpg" (the folder text needs its own
    // trailing separator).
    void image_born(std::string folder, int rows, int cols);
};

// The same two test pictures as scanTest::image_born.
void image_born(std::string folder, int rows, int cols);

// Writes a picture to a file, format from the extension; a picture that
// cannot be written is logged and skipped.
void debug(const std::string &name, cv::Mat &picture);

// The first, simpler form of the check: margin region, red/green naming,
// largest deviation of averaged neighbour pairs from the mean grey, Laplacian
// maximum and the spread of the white share over the 256 threshold levels.
// Prints "scan  is good" and returns 0, or prints "scan not good" and returns
// -1 (also for a picture that cannot be read or is too small).
int image_scan_test(char *picture);

#endif // SCANTEST_H
