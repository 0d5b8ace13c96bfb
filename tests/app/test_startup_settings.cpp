// Skin choice of the start-up settings.
#include "startupSettings.h"

#include <gtest/gtest.h>

// Each row pairs a skin text and a logo text with the expected number. "red" in any case gives 2
// with logo "no" or empty, and 1 with logo "kiv". Any other skin, the empty one included, gives 0
// whatever the logo.
TEST(StartupSettings, SkinNumber)
{
    const struct
    {
        const char *skin;
        const char *logo;
        int number;
    } cases[] = {
        {"blue", "KIV", 0}, {"Red", "kiv", 1}, {"red", "no", 2},
        {"RED", "", 2},     {"green", "KIV", 0}, {"", "", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(startupSettings::skinNumber(QString::fromLatin1(c.skin), QString::fromLatin1(c.logo)),
                  c.number)
            << c.skin << "/" << c.logo;
    }
}

TEST(StartupSettings, OnlyExactYesSwitchesFileLoggingOn)
{
    startupSettings settings;
    // The match is exact and case-sensitive: "yes" and "YES" stay off, and "Yes " is off because
    // the trailing space is not trimmed.
    for (const char *text : {"yes", "YES", "Yes ", "no", ""}) {
        settings.logManage = QString::fromLatin1(text);
        EXPECT_FALSE(settings.logsOn()) << text;
    }
    settings.logManage = QStringLiteral("Yes");
    EXPECT_TRUE(settings.logsOn());
}
