// Without a translator file beside the program the form keeps its Chinese
// source texts, while the panel's own table is in the chosen language.
#include "settingFixture.h"
#include "settingTestAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTabWidget>

TEST_F(PanelTest, MissingTranslatorLeavesTheFormInChinese)
{
    ASSERT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/kiv_English.qm")));
    PanelSetup setup;
    setup.language = QStringLiteral("english");
    ASSERT_TRUE(makePanel(setup));
    EXPECT_EQ(panel->findChild<QTabWidget *>(QStringLiteral("tabWi"))->tabText(0), QStringLiteral("扫描参数设置"));
    EXPECT_EQ(settingTestAccess::texts(*panel).strFeeder, QStringLiteral("feeder"));
    EXPECT_EQ(comboItems("comOriginalSource"), (QStringList{"auto", "platen", "feeder"}));
    EXPECT_EQ(combo("cbLanguage")->currentIndex(), 1);
}
