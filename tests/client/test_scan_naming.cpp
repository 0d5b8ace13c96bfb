// Page names built from the caller's pattern and the device's file name.
#include "kivscannaming.h"

#include <gtest/gtest.h>

namespace {

using KivScanNaming::Rule;

struct NamingCase {
    const char *pattern;
    const char *deviceName;
    const char *format;
    Rule rule;
    const char *expected;
};

class ScanNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(ScanNaming, BuildsTheTargetName)
{
    const NamingCase &c = GetParam();
    EXPECT_EQ(KivScanNaming::targetName(c.pattern, c.deviceName, c.format, c.rule), QString(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ScanNaming,
    ::testing::Values(
        // Pattern without "number": the pattern plus the device file's extension part.
        NamingCase{"doc", "scan_0001.pdf", "pdf", Rule::Single, "doc.pdf"},
        NamingCase{"a", "img", "jpg", Rule::Single, "aimg"},
        NamingCase{"doc", "x.tar.gz", "pdf", Rule::Continuous, "doc.tar.gz"},
        // Pattern with "number", single scans and the end of a continuous scan.
        NamingCase{"image_preView_number", "scan_0001.jpg", "jpg", Rule::Single, "image_preView_0001.jpg"},
        NamingCase{"scan_20240101_number", "x_1.pdf", "pdf", Rule::Single, "scan_20240101.pdf"},
        NamingCase{"scan_20240101_number", "x_1.jpg", "jpg", Rule::Single, "scan_20240101_1.jpg"},
        NamingCase{"scan_20240101_number", "x_1.jpg", "jpeg", Rule::Single, "scan_20240101_1.jpg"},
        NamingCase{"scan_20240101_number", "x.jpg", "jpg", Rule::Single, "scan_20240101.jpg"},
        NamingCase{"scan_number", "a_b_3.pdf", "pdf", Rule::Single, "scan.pdf"},
        NamingCase{"scan_number", "a_b_3.jpg", "jpg", Rule::Single, "scan_3.jpg"},
        // An underscore in first position does not separate a page number.
        NamingCase{"scan_number", "_3.jpg", "jpg", Rule::Single, "scan.jpg"},
        NamingCase{"number", "a_1.jpg", "jpg", Rule::Single, "number_1.jpg"},
        // Start and continue batches keep everything from the first underscore.
        NamingCase{"scan_number", "a_b_3.pdf", "pdf", Rule::Continuous, "scan_b_3.pdf"},
        NamingCase{"scan_number", "a_b_3.jpg", "jpg", Rule::Continuous, "scan_b_3.jpg"},
        NamingCase{"scan_number", "ab.jpg", "jpg", Rule::Continuous, "scan.jpg"}));

} // namespace
