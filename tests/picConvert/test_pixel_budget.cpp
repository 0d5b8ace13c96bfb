// The pixels one conversion may decode: enough for real scan jobs, not for
// files whose small size hides days of decoding.
#include "convertFixtures.h"
#include "picConvert/pixelBudget.h"
#include "picConvert/tiffPages.h"

#include <gtest/gtest.h>

namespace {
QVector<picconv::TiffPageHeader> pagesOf(QSize size, int count, int storedBytes = 3)
{
    picconv::TiffPageHeader page;
    page.size = size;
    page.storedBytes = storedBytes;
    return QVector<picconv::TiffPageHeader>(count, page);
}
} // namespace

TEST(PixelBudget, TakesScanJobsNotHugePagesByTheHundred)
{
    const QSize a4At600(4960, 7016);
    // Hundreds of pages, with a page beyond the page bounds that is never
    // decoded and so costs nothing.
    QVector<picconv::TiffPageHeader> job = pagesOf(a4At600, 450);
    job += pagesOf(QSize(40000, 40000), 1);
    EXPECT_TRUE(picconv::PixelBudget().takePages(job, "job.tif"));
    EXPECT_TRUE(picconv::PixelBudget().takePages(pagesOf(QSize(14032, 19843), 60), "a3-1200dpi.tif"));

    EXPECT_FALSE(picconv::PixelBudget().takePages(pagesOf(fixtures::kHugeBilevelPage, 100), "claim.tif"));
    // One budget serves one operation: what is taken is gone.
    picconv::PixelBudget budget;
    EXPECT_TRUE(budget.takePages(pagesOf(a4At600, 300), "first.tif"));
    EXPECT_FALSE(budget.takePages(pagesOf(a4At600, 300), "second.tif"));
}

// What a page costs is its samples, not its pixels: 58 pages of 300 Mpixel
// pass as 8-bit RGB or RGBA, and are refused with four 16-bit samples a
// pixel, which cost twice as much to decode.
TEST(PixelBudget, DeepSamplesCostWhatTheyHold)
{
    const QSize page(17320, 17320);
    for (int storedBytes : {1, 3, 4})
        EXPECT_TRUE(picconv::PixelBudget().takePages(pagesOf(page, 58, storedBytes), "deep.tif")) << storedBytes;
    EXPECT_FALSE(picconv::PixelBudget().takePages(pagesOf(page, 58, 8), "deep.tif"));
}
