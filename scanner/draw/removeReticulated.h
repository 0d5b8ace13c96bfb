#ifndef REMOVERETICULATED_H
#define REMOVERETICULATED_H

#include <opencv2/core.hpp>

// Removes the halftone screen from a scanned picture: the high pass of the
// inverted picture is blended onto it as a linear-light layer. Works on
// file-level matrices, so one call at a time.
class removeReticulated
{
public:
    removeReticulated();

    // Descreens image (8-bit, three channels) in place, writes it to
    // "./removeReticulated.jpg" and returns that path; an empty text for an
    // empty picture.
    const char *start(cv::Mat &image);

    // The high-pass step, in the form of a track-bar callback.
    static void callbackAdjust(int pos, void *userData);

    // out = base + 2 x highPass - 1 on each colour channel (values 0 ... 1).
    void Linear_Lighten(cv::Mat &highPass, cv::Mat &base, cv::Mat &out);
};

#endif // REMOVERETICULATED_H
