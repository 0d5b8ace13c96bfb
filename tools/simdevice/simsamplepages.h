#ifndef KIVSIM_SIMSAMPLEPAGES_H
#define KIVSIM_SIMSAMPLEPAGES_H

#include "simservedfile.h"

namespace kivsim {

// Pages the device scans when it was given none: A4-shaped colour JPEG
// pages at 100 dpi, drawn in memory, each with a band of its own colour, a
// large page number and a few lines of text, so that a user tells them apart
// in a page list. Named "page_1.jpg", "page_2.jpg" ...
class SimSamplePages
{
public:
    static constexpr int kDefaultCount = 3;
    static constexpr int kMaxCount = 20;
    static constexpr int kDpi = 100;
    static constexpr int kWidth = 827;  // 210 mm at 100 dpi
    static constexpr int kHeight = 1169; // 297 mm

    // `count` pages (1 to kMaxCount).
    static QVector<SimServedFile> make(int count = kDefaultCount);
};

} // namespace kivsim

#endif
