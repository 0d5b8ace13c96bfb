// Model-list matching and the safe-device check of wekCommon.
#include "common/wekcommon.h"

#include <gtest/gtest.h>

// Lists are '%'-ended entries, and a name matches a whole entry only. A bare name gets the maker
// prefix before comparing, so "r7700d" matches. A maker word in another case is prefixed again and
// fails. A list with no '%' never matches. JT names get the prefix only in the series shown.
TEST(WekModel, CheckIsRightDevice)
{
    const struct
    {
        const char *list;
        const char *name;
        bool match;
        const char *why;
    } cases[] = {
        {"Quelmar.R7700%", "", false, "empty name"},
        {"Quelmar.R7700", "Quelmar.R7700", false, "list without any %"},
        {"Quelmar.R7700%", "Quelmar.R7700", true, "same list with a % appended"},
        {"Quelmar.R7700%Quelmar.R7700D%", "r7700d", true, "bare lower-case model gets the maker prefix"},
        {"Quelmar.R7700%", "quelmar.R7700", false, "maker word in other case is prefixed again"},
        {"Quelmar.R7700D%", "R7700", false, "name is the first part of an entry"},
        {"Quelmar.R7700%", "R7700D", false, "entry is the first part of the name"},
        {"%%Quelmar.R7700%", "R7700", true, "empty entries are passed over"},
        {"JT-9000%", "jt-9000", true, "JT name outside the series stays bare"},
        {"Quelmar.JT-9000%", "JT-9000", false, "bare JT name does not match a prefixed entry"},
        {"Quelmar.JT-BZQ10%", "JT-BZQ10", true, "JT name of a series gets the prefix"},
        {"Quelmar.PXM-JT3%", "pxm-jt3", true, "second series prefix"},
        {"WZ-2100%Quelmar.WZ-2300%", "WZ-2300", true, "full entry of a mixed list"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(wekCommon::checkIsRightDevice(QString::fromLatin1(c.list), QString::fromLatin1(c.name)),
                  c.match)
            << c.why;
    }
}

// Info with fewer than three ';' fields is unsafe. The name field is compared case-sensitively. A
// dotted suffix or another model makes it unsafe, while an empty name and extra trailing fields
// are expected to pass.
TEST(WekModel, CheckIsSafeDevice)
{
    const struct
    {
        const char *info;
        bool safe;
    } cases[] = {
        {"net;Quelmar.BZQ-S5100", false},
        {"net;Quelmar.BZQ-S5100;10.0.0.1", true},
        {"net;Quelmar.BZQ-S5200;10.0.0.1;extra", true},
        {"net;Quelmar.BZQ;10.0.0.1", true},
        {"net;Quelmar.BZQ-S5100.A1;10.0.0.1", false},
        {"net;quelmar.bzq-s5100;10.0.0.1", false},
        {"net;Quelmar.R7700;10.0.0.1", false},
        {"net;;10.0.0.1", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wekCommon::checkIsSafeDevice(QString::fromLatin1(c.info)), c.safe) << c.info;
}
