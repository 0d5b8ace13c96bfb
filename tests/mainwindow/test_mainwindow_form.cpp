// The main window's form: object names and classes, inert actions, title
// bar buttons, and the hidden set after start-up.
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// Pairs an object name with its exact class name. Layouts are included because findChild finds any
// QObject.
struct Named
{
    const char *name;
    const char *className;
};

const Named kForm[] = {
    {"cw", "QWidget"}, {"wiTitle", "QWidget"}, {"laTitleName", "QLabel"}, {"laTitleTxt", "QLabel"},
    {"btnMin", "QPushButton"}, {"btnMax", "QPushButton"}, {"btnQuit", "QPushButton"}, {"wiBtn", "QWidget"},
    {"btnSet", "QToolButton"}, {"btnOpenCfg", "QToolButton"}, {"btnSaveCfg", "QToolButton"},
    {"btnOfd", "QToolButton"}, {"btnOcr", "QToolButton"}, {"btnSaveFile", "QToolButton"},
    {"btnOpenFile", "QToolButton"}, {"btnDelFiles", "QToolButton"}, {"gbShowPic", "QGroupBox"},
    {"groupBox_3", "QGroupBox"}, {"labelScaling", "QLabel"}, {"btnLeftFlip", "QPushButton"},
    {"btnRIghtFlip", "QPushButton"}, {"btnReset", "QPushButton"}, {"labeLight", "QLabel"},
    {"hSliderLight", "QSlider"}, {"labelSharpness", "QLabel"}, {"hSliderSharpness", "QSlider"},
    {"graphicsView", "QGraphicsView"}, {"groupBox_7", "QGroupBox"}, {"gbPicAttr1", "QGroupBox"},
    {"tableViewImages", "QTableView"}, {"groupBox", "QGroupBox"}, {"listWidgetImages", "QListWidget"},
    {"groupBox_6", "QGroupBox"}, {"groupBox_4", "QGroupBox"}, {"textEditPicPath", "QTextEdit"},
    {"btnPicPath", "QPushButton"}, {"progressBarScan", "QProgressBar"}, {"btnScan", "QPushButton"},
    {"btnCancelScan", "QPushButton"}, {"groupBox_2", "QGroupBox"}, {"tePageSizePlaten", "QTextEdit"},
    {"lineWorkStatus", "QLineEdit"}, {"lineErrorStatus", "QLineEdit"}, {"lineCartridgesStatus", "QLineEdit"},
    {"teTrayStatus", "QTextEdit"}, {"lineEditScanTime", "QLineEdit"}, {"laVer", "QLabel"},
    {"btnScanSet", "QPushButton"}, {"btnPort", "QPushButton"}, {"btnAbout", "QPushButton"},
    {"btnClose", "QPushButton"},
    // layouts
    {"gridLayout_10", "QGridLayout"}, {"gridLayout_11", "QGridLayout"}, {"horizontalLayout_10", "QHBoxLayout"},
    {"horizontalLayout_11", "QHBoxLayout"}, {"gridLayout_12", "QGridLayout"}, {"horizontalLayout_8", "QHBoxLayout"},
    {"gridLayout_8", "QGridLayout"}, {"verticalLayout_2", "QVBoxLayout"}, {"horizontalLayout_7", "QHBoxLayout"},
    {"gridLayout", "QGridLayout"}, {"gridLayout_6", "QGridLayout"}, {"horizontalLayout", "QHBoxLayout"},
    {"horizontalLayout_2", "QHBoxLayout"}, {"gridLayout_7", "QGridLayout"}, {"gridLayout_2", "QGridLayout"},
    {"gridLayout_5", "QGridLayout"}, {"verticalLayout", "QVBoxLayout"}, {"gridLayout_9", "QGridLayout"},
    {"verticalLayout_3", "QVBoxLayout"}, {"gridLayout_4", "QGridLayout"}, {"gridLayout_3", "QGridLayout"},
    {"horizontalLayout_4", "QHBoxLayout"},
};

// Order matters: the test compares these index by index with the window's direct QAction children,
// which come in creation order.
const char *const kActions[] = {
    "actionExit", "actionMsg", "actionToolMenu", "actionStateMenu", "acConfigSave", "acOpenImage",
    "acSaveImages", "acConfigChoose", "acConfigRead", "acOfdGenerator", "acRetriesFile", "acScanSet",
    "acErode", "acDilate", "acAddNoise", "acGray", "acBinary", "acChangeBack", "acFiterSketch",
    "acFiterEmergence", "acInvert", "acToneCurve", "acColorCorrection", "acRemoveReticulated",
    "acClearImages", "actionScanSet",
};

// Sorted so it can be compared with the sorted result of hiddenFormWidgets.
QStringList sortedList(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *n : names)
        list << QString::fromLatin1(n);
    list.sort();
    return list;
}

} // namespace

TEST(MainWindowForm, EveryObjectHasItsNameAndClass)
{
    WindowMaker maker;
    auto window = maker.make(WindowSetup{});
    EXPECT_EQ(window->objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(window->centralWidget()->objectName(), QStringLiteral("cw"));
    for (const Named &n : kForm) {
        QObject *object = window->findChild<QObject *>(QString::fromLatin1(n.name));
        ASSERT_NE(object, nullptr) << n.name;
        // className is the object's most-derived class, so a subclass of the listed class fails
        // the check.
        EXPECT_STREQ(object->metaObject()->className(), n.className) << n.name;
    }
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("btnScan"))->parentWidget()->objectName(),
              QStringLiteral("groupBox_4"));
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("btnMin"))->parentWidget()->objectName(),
              QStringLiteral("wiTitle"));
}

namespace {
// Global because a Qt message handler is a plain function pointer and can't capture. It is null
// outside the test, so messages arriving then are dropped.
QStringList *capturedWarnings = nullptr;
void captureWarning(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (capturedWarnings)
        *capturedWarnings << text;
}
} // namespace

// Every name-bound slot finds its control's signal.
TEST(MainWindowForm, ControlsBindToTheirSlotsByName)
{
    QStringList warnings;
    capturedWarnings = &warnings;
    // Installed before the window is built and restored after it is destroyed, so the capture
    // covers exactly the constructor and destructor.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    {
        // Built without WindowMaker, so no init and no configuration files are involved; only the
        // constructor's name-based slot binding is checked. Qt reports each unmatched slot with a
        // connectSlotsByName warning.
        MainWindow window;
    }
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    EXPECT_TRUE(warnings.filter(QStringLiteral("connectSlotsByName")).isEmpty())
        << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST(MainWindowForm, TwentySixActionsThatNoMenuOrBarCarries)
{
    WindowMaker maker;
    auto window = maker.make(WindowSetup{});
    // FindDirectChildrenOnly excludes actions owned by child widgets.
    const QList<QAction *> actions = window->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(actions.size(), 26);
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(actions.at(i)->objectName(), QString::fromLatin1(kActions[i]));
        // An empty associatedWidgets list means no menu, toolbar or button holds the action.
        EXPECT_TRUE(actions.at(i)->associatedWidgets().isEmpty()) << kActions[i];
    }
    EXPECT_TRUE(window->findChildren<QMenu *>().isEmpty());
    EXPECT_TRUE(window->findChildren<QMenuBar *>().isEmpty());
    EXPECT_TRUE(window->findChildren<QToolBar *>().isEmpty());
    EXPECT_TRUE(window->findChildren<QStatusBar *>().isEmpty());
    EXPECT_FALSE(window->findChild<QAction *>(QStringLiteral("acConfigRead"))->isEnabled());
    EXPECT_TRUE(window->findChild<QAction *>(QStringLiteral("acConfigSave"))->isCheckable());
}

TEST(MainWindowForm, FramelessWithWorkingTitleButtons)
{
    WindowMaker maker;
    auto window = maker.make(WindowSetup{});
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    window->show();
    ASSERT_TRUE(window->isVisible());

    // btnMax toggles: the first click maximizes and the second restores.
    window->findChild<QPushButton *>(QStringLiteral("btnMax"))->click();
    EXPECT_TRUE(window->isMaximized());
    window->findChild<QPushButton *>(QStringLiteral("btnMax"))->click();
    EXPECT_FALSE(window->isMaximized());
    window->findChild<QPushButton *>(QStringLiteral("btnMin"))->click();
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);

    window->showNormal();
    // Each About click is expected to open a new window, two in all. The top-level count can
    // return to its earlier value only if the closed About windows are deleted.
    const int before = QApplication::topLevelWidgets().size();
    window->findChild<QPushButton *>(QStringLiteral("btnAbout"))->click();
    window->findChild<QPushButton *>(QStringLiteral("btnAbout"))->click();
    int abouts = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("aboutKivScanner") && top->isVisible()) {
            ++abouts;
            top->close();
        }
    }
    EXPECT_EQ(abouts, 2);
    // Deferred deletions otherwise run only in an event loop; this delivers them now so the count
    // can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);

    // Both btnQuit and btnClose hide the window.
    window->findChild<QPushButton *>(QStringLiteral("btnQuit"))->click();
    EXPECT_FALSE(window->isVisible());
    window->show();
    window->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    EXPECT_FALSE(window->isVisible());
}

TEST(MainWindowForm, HiddenSetAfterStartUp)
{
    // Hidden in every case below.
    const QStringList always = sortedList({"btnCancelScan", "btnReset", "btnSaveFile", "hSliderLight",
                                           "hSliderSharpness", "labeLight", "labelSharpness", "lineEditScanTime"});
    const struct
    {
        const char *language;
        const char *useQss;
        bool documentButtons; // btnOfd and btnOcr shown
    } cases[] = {
        {"chinese", "no", false}, {"chinese", "No", false}, {"chinese", "yes", true},
        {"english", "yes", false}, {"russian", "yes", false},
    };
    // A fresh WindowMaker for each case gives each window its own folder and configuration.
    for (const auto &c : cases) {
        WindowMaker maker;
        WindowSetup setup;
        setup.language = QString::fromLatin1(c.language);
        setup.useQss = QString::fromLatin1(c.useQss);
        // Copies the program's shipped configuration. With it, btnOfd and btnOcr are shown only
        // for chinese with exactly "yes"; "No" counts as not yes.
        setup.shippedConfig = true;
        bool ok = false;
        auto window = maker.make(setup, &ok);
        ASSERT_TRUE(ok);
        QStringList expected = always;
        // Re-sorted afterwards, because the appended names break the order of the sorted list.
        if (!c.documentButtons)
            expected << QStringLiteral("btnOcr") << QStringLiteral("btnOfd");
        expected.sort();
        EXPECT_EQ(hiddenFormWidgets(*window), expected) << c.language << " " << c.useQss;
    }
}

TEST(MainWindowForm, OcrSwitchOfTheConfigurationHidesTheOcrButton)
{
    const struct
    {
        const char *word;
        bool hidden;
    } cases[] = {{"no", true}, {"NO", true}, {"yes", false}, {"", false}};
    // Traced: "no" and "NO" hide btnOcr, while "yes" and an empty value leave it shown, so a blank
    // switch counts as on.
    for (const auto &c : cases) {
        WindowMaker maker;
        WindowSetup setup;
        setup.language = QStringLiteral("chinese");
        setup.useQss = QStringLiteral("yes");
        // Replaces the default text, so this configuration has only the [Ocr] section and no
        // [Devices] section.
        setup.configText = QStringLiteral("[Ocr]\nisNeedOcr=%1\n").arg(QString::fromLatin1(c.word));
        auto window = maker.make(setup);
        EXPECT_EQ(hiddenFormWidgets(*window).contains(QStringLiteral("btnOcr")), c.hidden) << c.word;
    }
}
