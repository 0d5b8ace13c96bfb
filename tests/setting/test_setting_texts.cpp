// The panel's text table and the language set-up: translator only while the
// form is retranslated, the language and skin combos, the plain style.
#include "settingFixture.h"
#include "settingTestAccess.h"

#include "common/wekcommon.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {
// Reads a member through a pointer-to-member, so the comparison below names both fields.
QString field(const stSetUiLanguageShow &t, QString stSetUiLanguageShow::*member)
{
    return t.*member;
}
} // namespace

// The text set is chosen by tag. Only the exact lowercase "english" and "russian" get their own
// texts; any other tag, including "English" and "xx", gets the Chinese texts. strLanguage keeps
// the tag as given.
TEST(SettingTexts, TableByLanguageTag)
{
    const struct
    {
        const char *tag;
        const char *feeder;
        const char *monoPdf;
        const char *cancel;
    } cases[] = {
        {"english", "feeder", "Color mode black and white - please scan in PDF format", "cacel"},
        {"russian", "Автоподатчик", "Черно - белый - используйте формат pdf для сканирования", "Отмена"},
        {"chinese", "送稿器", "色彩模式黑白--请使用pdf格式扫描", "取消"},
        {"xx", "送稿器", "色彩模式黑白--请使用pdf格式扫描", "取消"},
        {"English", "送稿器", "色彩模式黑白--请使用pdf格式扫描", "取消"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        stSetUiLanguageShow t;
        fillSetUiLanguageShow(t, QString::fromLatin1(c.tag));
        EXPECT_EQ(t.strLanguage, QString::fromLatin1(c.tag));
        EXPECT_EQ(t.strFeeder, QString::fromUtf8(c.feeder));
        EXPECT_EQ(t.strMsgMonoPdf, QString::fromUtf8(c.monoPdf));
        EXPECT_EQ(t.strCancel, QString::fromUtf8(c.cancel));
        // 33 texts, all filled.
        const QString *first = &t.strFeeder;
        for (int i = 0; i < 33; ++i)
            EXPECT_FALSE(first[i].isEmpty()) << i;
        // Every language's password rule mentions the range 0-32.
        EXPECT_TRUE(t.strPdfPwdRule.contains(QLatin1String("0-32")));
    }
    stSetUiLanguageShow ru;
    fillSetUiLanguageShow(ru, QStringLiteral("russian"));
    // In the Russian set, strNone and strNo hold the same text.
    EXPECT_EQ(field(ru, &stSetUiLanguageShow::strNone), field(ru, &stSetUiLanguageShow::strNo));
    // The capacity tip spells its first two "cтраниц" with a Latin "c".
    EXPECT_EQ(ru.strPageTip.count(QStringLiteral("cтраниц")), 2);
}

// Adds lookups by object name for the tab widget and any other widget of the panel.
class SettingLanguageTest : public PanelTest
{
protected:
    QTabWidget *tabs() const { return panel->findChild<QTabWidget *>(QStringLiteral("tabWi")); }
    QWidget *widget(const char *name) const { return panel->findChild<QWidget *>(QString::fromLatin1(name)); }
};

TEST_F(SettingLanguageTest, EnglishTranslatorReachesTheFormOnly)
{
    PanelSetup setup;
    setup.language = QStringLiteral("english");
    ASSERT_TRUE(makePanel(setup));
    // The form's own texts, such as tab titles, labels and buttons, are translated.
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Scan parameters"));
    EXPECT_EQ(tabs()->tabText(1), QStringLiteral("System settings"));
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("label_9"))->text(), QStringLiteral("Colour mode"));
    EXPECT_EQ(panel->findChild<QPushButton *>(QStringLiteral("btnScanArgsSet"))->text(), QStringLiteral("OK"));
    // Items the code fills come from the table.
    EXPECT_EQ(comboItems("comColorMode"), (QStringList{"auto", "fullcolor", "grayscale", "monochrome"}));
    // The language combo's index follows the panel language: English is at 1, after Simplified
    // Chinese.
    EXPECT_EQ(combo("cbLanguage")->currentIndex(), 1);
    EXPECT_EQ(comboItems("cbLanguage"), (QStringList{"Simplified Chinese", "English", "Russian"}));
    // In English, the two crop buttons and the push-scan group are hidden.
    for (const char *name : {"btnGetRoi", "btnCancelRoi", "gBPushScan"})
        EXPECT_TRUE(widget(name)->isHidden()) << name;
    // The translator is gone again.
    EXPECT_EQ(QCoreApplication::translate("setting", "设置"), QStringLiteral("设置"));
}

TEST_F(SettingLanguageTest, ChineseKeepsPushScanAndHidesCropButtons)
{
    PanelSetup setup;
    setup.language = QStringLiteral("chinese");
    ASSERT_TRUE(makePanel(setup));
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("扫描参数设置"));
    EXPECT_EQ(combo("cbLanguage")->currentIndex(), 0);
    EXPECT_TRUE(widget("btnGetRoi")->isHidden());
    EXPECT_TRUE(widget("btnCancelRoi")->isHidden());
    // Unlike in English, the push-scan group stays visible in Chinese.
    EXPECT_FALSE(widget("gBPushScan")->isHidden());
    EXPECT_EQ(comboItems("comDuplexMode"), (QStringList{"单面", "双面"}));
}

// Only English with showOne "yes" narrows the language combo to one item at index 0. Russian and
// Chinese keep all three items, written in their own language, whatever the case of the switch.
TEST_F(SettingLanguageTest, ShowOneOnlyNarrowsEnglish)
{
    const struct
    {
        const char *language;
        const char *showOne;
        QStringList items;
        int index;
    } cases[] = {
        {"english", "yes", {"English"}, 0},
        {"english", "no", {"Simplified Chinese", "English", "Russian"}, 1},
        {"russian", "YES", {"Китайский (упрощённый)", "Английский", "Русский"}, 2},
        {"chinese", "Yes", {"简体中文", "英语", "俄文"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + "/" + c.showOne);
        wekCommon::setUiShowOne(QString::fromLatin1(c.showOne));
        PanelSetup setup;
        setup.language = QString::fromLatin1(c.language);
        ASSERT_TRUE(makePanel(setup));
        EXPECT_EQ(comboItems("cbLanguage"), c.items);
        EXPECT_EQ(combo("cbLanguage")->currentIndex(), c.index);
    }
    // Restores the global switch so that later tests see "no".
    wekCommon::setUiShowOne(QStringLiteral("no"));
}

// "No" and "NO" give the plain style, while "" and "yes" do not. Russian adds a button height rule
// either way.
TEST_F(SettingLanguageTest, PlainStyleAndRussianButtonHeight)
{
    const QString heightRule = QStringLiteral("QPushButton{max-height: 80px;min-height: 40px;}");
    const QString firstPlainRule = QStringLiteral("QGroupBox{border: 1px solid;border-color: rgb(142, 169, 219);");
    const struct
    {
        const char *language;
        const char *qss;
        bool plain;
        bool russian;
    } cases[] = {
        {"english", "No", true, false},
        {"english", "", false, false},
        {"russian", "yes", false, true},
        {"russian", "NO", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + "/" + c.qss);
        wekCommon::setUiQss(QString::fromLatin1(c.qss));
        PanelSetup setup;
        setup.language = QString::fromLatin1(c.language);
        ASSERT_TRUE(makePanel(setup));
        const QString scanTab = widget("tabScanSet")->styleSheet();
        const QString preview = widget("btnGetPreview")->styleSheet();
        // A plain panel shows as the scan tab's sheet starting with the first plain rule, and as a
        // non-empty sheet on the system-settings button.
        EXPECT_EQ(scanTab.startsWith(firstPlainRule), c.plain);
        EXPECT_EQ(widget("btnSysSet")->styleSheet().isEmpty(), !c.plain);
        if (c.russian) {
            // The height rule comes last in the preview button's sheet. Without the plain style it
            // is the whole sheet, and the clear button gets the same sheet.
            EXPECT_TRUE(preview.endsWith(heightRule));
            EXPECT_EQ(preview == heightRule, !c.plain);
            EXPECT_EQ(widget("btnClearPreview")->styleSheet(), preview);
        } else {
            // For other languages, the preview button gets the tab's sheet when plain and no sheet
            // otherwise.
            EXPECT_EQ(preview, c.plain ? scanTab : QString());
        }
    }
    // Restores the global style switch to "yes" for later tests.
    wekCommon::setUiQss(QStringLiteral("yes"));
}

TEST_F(SettingLanguageTest, SkinComboShowsRedForBothRedSkins)
{
    for (int skin : {0, 1, 2}) {
        wekCommon::setUiSkinType(skin);
        ASSERT_TRUE(makePanel());
        // Skins 0 and 1 show at their own index; skin 2 also shows at index 1.
        EXPECT_EQ(combo("comSkin")->currentIndex(), skin == 2 ? 1 : skin) << skin;
    }
    wekCommon::setUiSkinType(0);
}

// A later init for another device keeps the texts of the first.
TEST_F(SettingLanguageTest, ReinitKeepsTextsAndTable)
{
    ASSERT_TRUE(makePanel());
    // The language is changed only in the global setting before init runs for another device.
    wekCommon::setLanguageShow(QStringLiteral("russian"));
    EXPECT_TRUE(panel->init(QString(), QStringLiteral("net;Quelmar.M1;127.0.0.1")));
    // The texts stay English, as the form and the language combo show below.
    EXPECT_EQ(settingTestAccess::texts(*panel).strLanguage, QStringLiteral("english"));
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Scan parameters"));
    EXPECT_EQ(combo("cbLanguage")->currentIndex(), 1);
}
