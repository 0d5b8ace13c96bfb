// The pixels one conversion may decode: enough for real scan jobs, not for
// files whose small size hides days of decoding.
#include "convertFixtures.h"
#include "picConvert/pixelBudget.h"
#include "picConvert/tiffPages.h"

#include <gtest/gtest.h>

namespace {
QVector<picconv::TiffPageHeader> pagesOf(QSize size, int count)
{
    picconv::TiffPageHeader page;
    page.size = size;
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
