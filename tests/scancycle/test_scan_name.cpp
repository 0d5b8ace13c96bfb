// The name a scan call gives the device, over a fixed clock.
#include "mainwindow/scanFileName.h"
#include "setting/setting.h"

#include <gtest/gtest.h>

// The fixed clock supplies the date part 2024-05-06 and the time part 09-30-15 in every expected
// name, so the result does not depend on when the test runs.
TEST(ScanFileName, PrefixSwitchesAndTheRecordsOwnName)
{
    const QDateTime clock(QDate(2024, 5, 6), QTime(9, 30, 15));
    struct Case
    {
        const char *prefix;
        PicNameInfos infos;
        const char *recordName;
        const char *name;
    };
    // The three switches pick, in order, the date, the time and the number parts: {false, true,
    // true} under "doc" gives doc_09-30-15_number. With an empty prefix the record's own name
    // leads, and even "%1%2" is kept as it stands.
    const Case cases[] = {
        {"scan", {true, true, true}, "Image", "scan_2024-05-06_09-30-15_number"},
        {"scan", {false, false, false}, "Image", "scan"},
        {"doc", {false, false, true}, "Image", "doc_number"},
        {"doc", {true, false, false}, "Image", "doc_2024-05-06"},
        {"doc", {false, true, true}, "Image", "doc_09-30-15_number"},
        // Without a prefix the switches do not count.
        {"", {false, false, false}, "Image", "Image_2024-05-06_09-30-15_number"},
        {"", {true, true, true}, "%1%2", "%1%2_2024-05-06_09-30-15_number"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kivscan::scanOutputName(QString::fromUtf8(c.prefix), c.infos, QString::fromUtf8(c.recordName), clock),
                  QString::fromUtf8(c.name))
            << c.prefix << "/" << c.recordName;
}
