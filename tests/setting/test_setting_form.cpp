// The panel's form as built: every object with its class, items, ranges and
// states; the name-bound slots; construction (frameless, hidden widgets,
// skins).
#include "settingFixture.h"
#include "settingTestAccess.h"

#include "common/wekcommon.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// Collects the text of every Qt message while recordMessage is installed; it lives for the whole
// file, so the slot test clears it first.
QStringList messagesSeen;
// Replaces the normal handler while installed: the type and context are dropped and the message is
// not printed, so only its text can be searched afterwards.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    messagesSeen << text;
}

// Each test gets its own panel from the access helper; the unique_ptr deletes it when the test
// ends, including when an ASSERT returns early.
std::unique_ptr<setting> freshPanel()
{
    return std::unique_ptr<setting>(settingTestAccess::make());
}

// One expected object of the form: the name it is found by, the class name its meta-object must
// report exactly (a subclass would not match), and optionally its combo box entries.
struct FormObject
{
    const char *name;
    const char *className;
    const char *items; // combo items joined by "|"; nullptr: no check
};

// Every object the other parts of the panel use, in form order.
const FormObject kFormObjects[] = {
    {"wi", "QWidget", nullptr}, {"wiTitle", "QWidget", nullptr}, {"laTitleName", "QLabel", nullptr},
    {"laTitleTxt", "QLabel", nullptr}, {"btnMin", "QPushButton", nullptr}, {"btnMax", "QPushButton", nullptr},
    {"btnQuit", "QPushButton", nullptr}, {"tabWi", "QTabWidget", nullptr},
    // Scan tab.
    {"tabScanSet", "QWidget", nullptr}, {"gbScanParSet", "QGroupBox", nullptr},
    {"label_9", "QLabel", nullptr}, {"comColorMode", "QComboBox", "自动|彩色|灰度|黑白"},
    {"label_10", "QLabel", nullptr}, {"comOriginalSource", "QComboBox", "自动|玻璃台|送稿器"},
    {"label_24", "QLabel", nullptr}, {"comResolution", "QComboBox", "100|150|200|300|400|600"},
    {"laOriSize", "QLabel", nullptr}, {"comOriginalSize", "QComboBox", "自动"},
    {"label_17", "QLabel", nullptr},
    {"comFileFormat", "QComboBox", "pdf|jpeg|tiff|pdfa|加密pdf|压缩pdf|可搜索pdf|xps"},
    {"label_12", "QLabel", nullptr}, {"comDuplexMode", "QComboBox", "单面|双面"},
    {"label_20", "QLabel", nullptr}, {"comExposureMode", "QComboBox", "文本|文本打印照片|打印照片|文本照片|照片"},
    {"label_11", "QLabel", nullptr}, {"comExposureLevel", "QComboBox", "0|1|2|3|4|5"},
    {"gbScanParSetEx", "QGroupBox", nullptr},
    {"label_14", "QLabel", nullptr}, {"comCompression", "QComboBox", "无|mh|mmr|jpeg"},
    {"label_15", "QLabel", nullptr}, {"comCompressionRatio", "QComboBox", "低|中等|高"},
    {"label_18", "QLabel", nullptr}, {"comSpecialMode", "QComboBox", "无|跳过空白页"},
    {"label_13", "QLabel", nullptr}, {"comDuplexDir", "QComboBox", "书本|便笺"},
    {"laPlatenScan", "QLabel", nullptr}, {"comPlatenScan", "QComboBox", "是|否"},
    {"label_23", "QLabel", nullptr}, {"comOriginalMedium", "QComboBox", "正常1|正常2|厚1|厚2|薄"},
    {"laPdfPassWord", "QLabel", nullptr}, {"lePassWord", "QLineEdit", nullptr},
    {"labImper", "QLabel", nullptr}, {"comImpermeability", "QComboBox", "是|否"},
    {"btnScanArgsSet", "QPushButton", nullptr}, {"labelShowText", "QLabel", nullptr},
    // System tab.
    {"tabSysSet", "QWidget", nullptr}, {"gbScanFileName", "QGroupBox", nullptr}, {"label", "QLabel", nullptr},
    {"leSysSetFileName", "QLineEdit", nullptr}, {"checkBoxDate", "QCheckBox", nullptr},
    {"label_3", "QLabel", nullptr}, {"lineEditDate", "QLineEdit", nullptr}, {"checkBoxTime", "QCheckBox", nullptr},
    {"label_5", "QLabel", nullptr}, {"checkBoxPicNum", "QCheckBox", nullptr}, {"label_7", "QLabel", nullptr},
    {"gBLanSet", "QGroupBox", nullptr}, {"cbLanguage", "QComboBox", "简体中文|英语|俄文"},
    {"label_16", "QLabel", nullptr}, {"gbSkin", "QGroupBox", nullptr}, {"comSkin", "QComboBox", "蓝色|红色"},
    {"label_2", "QLabel", nullptr}, {"gBPushScan", "QGroupBox", nullptr}, {"chPushScan", "QCheckBox", nullptr},
    {"gbLog", "QGroupBox", nullptr}, {"chLogManage", "QCheckBox", nullptr}, {"btnLogOut", "QPushButton", nullptr},
    {"gbJpgToPdf", "QGroupBox", nullptr}, {"label_19", "QLabel", nullptr}, {"spPicCounts", "QSpinBox", nullptr},
    {"btnCovertToPdf", "QPushButton", nullptr}, {"btnClearAllPics", "QPushButton", nullptr},
    {"gbIDScan", "QGroupBox", nullptr}, {"cbIDScan", "QCheckBox", nullptr}, {"btnSysSet", "QPushButton", nullptr},
    // Preview tab.
    {"tabPreSet", "QWidget", nullptr}, {"labelView", "QLabel", nullptr}, {"btnGetPreview", "QPushButton", nullptr},
    {"btnGetRoi", "QPushButton", nullptr}, {"btnCancelRoi", "QPushButton", nullptr},
    {"btnClearPreview", "QPushButton", nullptr},
    // Test tab.
    {"tabScanTest", "QWidget", nullptr}, {"labelViewTest", "QLabel", nullptr}, {"groupBox_7", "QGroupBox", nullptr},
    {"chTestMode", "QCheckBox", nullptr}, {"groupBox_8", "QGroupBox", nullptr}, {"label_8", "QLabel", nullptr},
    {"comColorTest", "QComboBox", "红|蓝|绿|黑"}, {"labelpMDeviation_3", "QLabel", nullptr},
    {"spUpTest", "QSpinBox", nullptr}, {"labelpMDeviation_4", "QLabel", nullptr},
    {"spDownTest", "QSpinBox", nullptr}, {"labelpMDeviation_5", "QLabel", nullptr},
    {"spLeftTest", "QSpinBox", nullptr}, {"labelpMDeviation_6", "QLabel", nullptr},
    {"spRightTest", "QSpinBox", nullptr}, {"btnGetTestPic", "QPushButton", nullptr},
    {"btnGetTestPicRoi", "QPushButton", nullptr}, {"btnGetTestPicRoiNot", "QPushButton", nullptr},
    {"labelpMDeviation_2", "QLabel", nullptr}, {"spPMD", "QSpinBox", nullptr},
    {"labelmMDeviation_2", "QLabel", nullptr}, {"spMMD", "QSpinBox", nullptr},
};

} // namespace

// Walks the whole table in order; ASSERT_NE stops at the first name that is not found, before any
// use of the widget.
TEST(SettingForm, EveryObjectWithItsClassAndItems)
{
    auto panel = freshPanel();
    for (const FormObject &o : kFormObjects) {
        SCOPED_TRACE(o.name);
        QWidget *widget = panel->findChild<QWidget *>(QString::fromLatin1(o.name));
        ASSERT_NE(widget, nullptr);
        // STREQ compares the most derived class name, so a QComboBox replaced by any subclass
        // fails here.
        EXPECT_STREQ(widget->metaObject()->className(), o.className);
        // The entries are joined with "|" in their order, so both order and count must match;
        // comDuplexMode, for example, must hold exactly two entries.
        if (o.items) {
            QStringList items;
            auto *box = qobject_cast<QComboBox *>(widget);
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            // fromUtf8 because the table's strings hold non-ASCII text in the source's UTF-8.
            EXPECT_EQ(items.join(QLatin1Char('|')), QString::fromUtf8(o.items));
        }
    }
    EXPECT_EQ(panel->objectName(), QStringLiteral("setting"));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("设置"));
    EXPECT_FALSE(panel->windowIcon().isNull());

    // Tabs are checked by index, so the page order is fixed, and the first page must be current
    // right after construction.
    auto *tabs = panel->findChild<QTabWidget *>(QStringLiteral("tabWi"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    const char *const pages[] = {"tabScanSet", "tabSysSet", "tabPreSet", "tabScanTest"};
    const char *const titles[] = {"扫描参数设置", "系统设置", "预览", "测试"};
    // Index i pairs pages[i] with titles[i], so the two arrays must stay in the same order.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->widget(i)->objectName(), QString::fromLatin1(pages[i]));
        EXPECT_EQ(tabs->tabText(i), QString::fromUtf8(titles[i]));
    }
    // The title text begins with a space, and the comparison keeps it.
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("laTitleTxt"))->text(), QStringLiteral(" 参数设置"));
}

TEST(SettingForm, RangesTextsAndStates)
{
    auto panel = freshPanel();
    // Each row gives a spin box's minimum, maximum and starting value; spMMD is the only negative
    // range, -99 to 0, starting at -30, the mirror of spPMD's 0 to 99 at 30.
    const struct
    {
        const char *name;
        int minimum, maximum, value;
    } spins[] = {
        {"spPicCounts", 0, 99, 0}, {"spUpTest", 0, 99, 10},   {"spDownTest", 0, 99, 10}, {"spLeftTest", 0, 99, 10},
        {"spRightTest", 0, 99, 10}, {"spPMD", 0, 99, 30},     {"spMMD", -99, 0, -30},
    };
    // The name is streamed into each expectation, so a failure names the spin box.
    for (const auto &s : spins) {
        auto *spin = panel->findChild<QSpinBox *>(QString::fromLatin1(s.name));
        EXPECT_EQ(spin->minimum(), s.minimum) << s.name;
        EXPECT_EQ(spin->maximum(), s.maximum) << s.name;
        EXPECT_EQ(spin->value(), s.value) << s.name;
    }
    // Four boxes start ticked and three unticked; each row is checked on its own, so its name is
    // printed on a failure.
    const struct
    {
        const char *name;
        bool ticked;
    } boxes[] = {{"checkBoxDate", true},  {"checkBoxTime", true}, {"checkBoxPicNum", true}, {"chLogManage", true},
                 {"chPushScan", false},   {"cbIDScan", false},    {"chTestMode", false}};
    for (const auto &b : boxes)
        EXPECT_EQ(panel->findChild<QCheckBox *>(QString::fromLatin1(b.name))->isChecked(), b.ticked) << b.name;

    // The password field takes at most 32 characters, hides what is typed and starts empty.
    auto *password = panel->findChild<QLineEdit *>(QStringLiteral("lePassWord"));
    EXPECT_EQ(password->maxLength(), 32);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(password->text().isEmpty());
    // The date field cannot be edited and shows a pattern text rather than a date.
    auto *date = panel->findChild<QLineEdit *>(QStringLiteral("lineEditDate"));
    EXPECT_TRUE(date->isReadOnly());
    EXPECT_EQ(date->text(), QStringLiteral("YYMMDD"));
    EXPECT_EQ(panel->findChild<QLineEdit *>(QStringLiteral("leSysSetFileName"))->text(), QStringLiteral("Image"));
    // The tooltip is compared as the whole rich-text string, so any change to its HTML wrapping
    // fails the test even if the shown words stay the same.
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("label_7"))->toolTip(),
              QStringLiteral("<html><head/><body><p>jpg照片才有流水号</p></body></html>"));
}

// isHidden is true only for widgets hidden explicitly, so the first list must have been hidden by
// construction, and the second list checks that nothing near them was hidden too.
TEST(SettingForm, ConstructionHidesThreeWidgetsAndIsFrameless)
{
    auto panel = freshPanel();
    for (const char *name : {"comImpermeability", "labImper", "btnGetTestPicRoiNot"})
        EXPECT_TRUE(panel->findChild<QWidget *>(QString::fromLatin1(name))->isHidden()) << name;
    for (const char *name : {"comPlatenScan", "lePassWord", "btnGetRoi", "gBPushScan", "btnLogOut"})
        EXPECT_FALSE(panel->findChild<QWidget *>(QString::fromLatin1(name))->isHidden()) << name;

    // The panel is built hidden and without a window frame; the caller has to show it.
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    // Translucency follows the system type stored in wekCommon: off for 2 and 4, on for every
    // other value.
    const int system = wekCommon::getSystemType();
    EXPECT_EQ(panel->testAttribute(Qt::WA_TranslucentBackground), system != 2 && system != 4);
    // With mouse tracking on, the panel and the test page get move events even with no button
    // pressed.
    EXPECT_TRUE(panel->hasMouseTracking());
    EXPECT_TRUE(panel->findChild<QWidget *>(QStringLiteral("tabScanTest"))->hasMouseTracking());
    // Keyboard focus starts on comColorMode.
    EXPECT_EQ(panel->focusWidget(), panel->findChild<QWidget *>(QStringLiteral("comColorMode")));
    // No language is set up for freshPanel, so the panel's texts record "chinese" by default.
    EXPECT_EQ(settingTestAccess::texts(*panel).strLanguage, QStringLiteral("chinese"));
    EXPECT_FALSE(panel->getIsHB7());
    // The access helper's noOps check must hold on a new panel.
    EXPECT_TRUE(settingTestAccess::noOps(*panel));
}

// Every "on_<object>_<signal>" slot finds its object and signal: binding a
// slot that has none would warn while the form is set up.
TEST(SettingForm, ThirtySevenSlotsAllBound)
{
    // The recorder is installed only around construction and the previous handler is put back
    // right after, so only messages from building the panel are counted.
    messagesSeen.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    auto panel = freshPanel();
    qInstallMessageHandler(previous);
    // Any message that names connectSlotsByName fails the test and is printed.
    for (const QString &message : messagesSeen)
        EXPECT_FALSE(message.contains(QLatin1String("connectSlotsByName"))) << message.toStdString();

    // methodOffset skips methods inherited from Qt's base classes, so only slots declared on the
    // panel's own class are counted.
    int bound = 0;
    const QMetaObject *meta = panel->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QByteArray name = meta->method(i).name();
        if (name.startsWith("on_"))
            ++bound;
        // Every combo box index slot except comSkin's must take a QString as its first parameter;
        // comSkin's is exempt from this check.
        if (name.startsWith("on_com") && name.endsWith("_currentIndexChanged")
            && name != "on_comSkin_currentIndexChanged") {
            EXPECT_EQ(meta->method(i).parameterType(0), QMetaType::QString) << name.constData();
        }
    }
    // Adding or removing any on_ slot on the panel changes this count.
    EXPECT_EQ(bound, 37);
}

// Each case gives fragments the panel's sheet must contain and fragments it must not, for one skin
// number.
TEST(SettingForm, SkinRules)
{
    const struct
    {
        int skin;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {0,
         {"#wi{background:#F0F2F4;border-radius:10px;}", "url(:/ui/blue/setUi.png)", "url(:/ui/blue/quit.png)",
          "color:rgb(29, 137, 239)", "image:url(:/ui/blue/arrows32.png)", "#wiTitle{background:white;"},
         {"QCheckBox::indicator", "rgb(226, 41, 17)"}},
        {1,
         {"#wi{border-image:url(:/ui/red/setUiMain.png)", "url(:/ui/red/setUiTable.png)",
          "image:url(:/ui/red/check-red-1-7.png)", "#wiTitle{background:rgb(241, 84, 53);",
          "border:2px solid rgb(226, 41, 17)", "#laTitleTxt{color:white;}", "url(:/ui/red/quit.png)"},
         {"setUi.png)", "10pt;width:120px;"}},
        // Red accents on the blue skin's plain ground and pages; its choices
        // grow with their entries like the other skins'.
        {2,
         {"#wi{background:#F0F2F4;border-radius:10px;}", "url(:/ui/blue/setUi.png)",
          "#wiTitle{background:rgb(241, 84, 53);", "border:2px solid rgb(226, 41, 17)",
          "image:url(:/ui/red/arrows3.png)"},
         {"setUiMain.png", "setUiTable.png", "width:120px;}"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.skin);
        // The skin is global and read while the panel is built, so it is set first and a new panel
        // is made for each case.
        wekCommon::setUiSkinType(c.skin);
        auto panel = freshPanel();
        const QString sheet = panel->styleSheet();
        for (const QString &part : c.present)
            EXPECT_TRUE(sheet.contains(part)) << part.toStdString();
        for (const QString &part : c.absent)
            EXPECT_FALSE(sheet.contains(part)) << part.toStdString();
        // The whole sheet sits on the panel; the inner wi widget must have none of its own.
        EXPECT_TRUE(panel->findChild<QWidget *>(QStringLiteral("wi"))->styleSheet().isEmpty());
        // Every picture the sheet names is compiled in.
        const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
        // globalMatch visits every url(...) in the sheet, including repeats.
        for (auto it = url.globalMatch(sheet); it.hasNext();) {
            // The capture stops at the first ")": "url(:/ui/blue/quit.png)" gives
            // ":/ui/blue/quit.png", which QFile::exists looks up among the compiled-in resources.
            const QString path = it.next().captured(1);
            EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        }
    }
    // Another skin number leaves the panel without a sheet of its own.
    wekCommon::setUiSkinType(7);
    EXPECT_TRUE(freshPanel()->styleSheet().isEmpty());
    // Skin 0 is restored because the skin type is global and later tests build panels with it.
    wekCommon::setUiSkinType(0);
}

TEST(SettingForm, LoadStyleTakesWordsAndPalette)
{
    auto panel = freshPanel();
    const QString before = panel->styleSheet();
    // A path that cannot be opened leaves the sheet unchanged.
    panel->loadStyle(QStringLiteral("/nonexistent/style.qss"));
    EXPECT_EQ(panel->styleSheet(), before);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("style.qss"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The second line has leading spaces and the file ends with a newline.
    file.write("QPalette{background:#112233;}\n  QLabel{color:red;}\n");
    file.close();
    panel->loadStyle(path);
    // The sheet expected is each line trimmed and joined with "\n", with no trailing newline: "
    // QLabel{color:red;}" becomes "QLabel{color:red;}".
    EXPECT_EQ(panel->styleSheet(), QStringLiteral("QPalette{background:#112233;}\nQLabel{color:red;}"));
    // The QPalette rule's background, #112233, must also become the palette's Button colour.
    EXPECT_EQ(panel->palette().color(QPalette::Button), QColor(0x11, 0x22, 0x33));
}
