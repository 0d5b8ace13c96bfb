// Page names of the R7700 family: the caller's pattern with the device's name.
#include "kivmfpclinet_r7700naming.h"

#include <gtest/gtest.h>

namespace {

struct NamingCase {
    const char *pattern;
    const char *deviceName;
    bool multiScan;
    int pass;
    const char *expected;
};

class R7700Naming : public ::testing::TestWithParam<NamingCase>
{
};

TEST_P(R7700Naming, BuildsThePageName)
{
    const NamingCase &c = GetParam();
    EXPECT_EQ(KivR7700Naming::pageName(c.pattern, c.deviceName, c.multiScan, c.pass), QString(c.expected));
}

// Row examples: "report" with "img_0003.jpg" gives "report.jpg" and with "img" gives "reportimg".
// "temp" with "a.tar.gz" gives "temp.tar.gz". "scan_number" with "0003.jpg" on pass 3 gives
// "scan_3.jpg" in multi-scan but "scan.jpg" on a plain device.
INSTANTIATE_TEST_SUITE_P(
    Cases, R7700Naming,
    ::testing::Values(NamingCase{"scan_20240101_number", "img_0003.jpg", false, 1, "scan_20240101_0003.jpg"},
                      NamingCase{"scan_20240101_number", "img_a_0003.jpg", true, 1, "scan_20240101_a_0003.jpg"},
                      NamingCase{"report", "img_0003.jpg", false, 1, "report.jpg"},
                      NamingCase{"report", "img", false, 1, "reportimg"},
                      NamingCase{"scan_number", "0003.jpg", true, 3, "scan_3.jpg"},
                      NamingCase{"scan_number", "0003.jpg", false, 3, "scan.jpg"},
                      NamingCase{"number", "_0003.jpg", true, 2, "number_2.jpg"},
                      NamingCase{"temp", "a.tar.gz", false, 1, "temp.tar.gz"}));

} // namespace
