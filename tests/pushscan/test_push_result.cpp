// The push-scan result window: the list and count line across exits and
// closes, its texts per language, skins and title buttons.

#include "formShowPushScanRet.h"
#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Each test starts in English with skin 1. TearDown sets Chinese again so that tests run later see
// it.
class PushResultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wekCommon::setLanguageShow(QStringLiteral("english"));
        wekCommon::setUiSkinType(1);
    }
    void TearDown() override { wekCommon::setLanguageShow(QStringLiteral("chinese")); }

    // Looks a child up by object name and flags a missing one. It still returns null, so a caller
    // using the result crashes after the failure is reported.
    template <class T>
    static T *child(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Splits the list on newlines. Empty text gives an empty list, not a list holding one empty
    // string.
    static QStringList listed(formShowPushScanRet &w)
    {
        const QString text = child<QTextEdit>(w, "tePushFilePaths")->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    static QString countLine(formShowPushScanRet &w)
    {
        return child<QTextEdit>(w, "teFileCounts")->toPlainText();
    }
};

TEST_F(PushResultTest, ExitEmptiesTheListAndRestartsTheCount)
{
    formShowPushScanRet w;
    EXPECT_FALSE(w.isVisible());
    w.show();
    for (const char *p : {"/out/a.jpg", "/out/b.jpg", "/out/c.pdf"})
        w.addPicPath(QLatin1String(p));
    // The English count line joins its words and the number with no spaces between them.
    EXPECT_EQ(countLine(w), QStringLiteral("total generation3Files"));
    EXPECT_EQ(listed(w), QStringList({"/out/a.jpg", "/out/b.jpg", "/out/c.pdf"}));

    // Exit hides the window and clears the list. The count line keeps its last text until the next
    // file restarts the count at one.
    child<QPushButton>(w, "btnExit")->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(listed(w).isEmpty());
    // The count line waits for the next file.
    EXPECT_EQ(countLine(w), QStringLiteral("total generation3Files"));

    w.show();
    w.addPicPath(QStringLiteral("/out/d.jpg"));
    EXPECT_EQ(listed(w), QStringList({"/out/d.jpg"}));
    EXPECT_EQ(countLine(w), QStringLiteral("total generation1Files"));
}

TEST_F(PushResultTest, QuitKeepsTheListAndTheCount)
{
    formShowPushScanRet w;
    w.show();
    w.addPicPath(QStringLiteral("/out/a.jpg"));
    w.addPicPath(QStringLiteral("/out/b.jpg"));
    // Quit only hides the window: the list stays, and the count goes on from 2 to 3.
    child<QPushButton>(w, "btnQuit")->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(listed(w), QStringList({"/out/a.jpg", "/out/b.jpg"}));

    w.show();
    w.addPicPath(QStringLiteral("/out/c.jpg"));
    EXPECT_EQ(listed(w).size(), 3);
    EXPECT_EQ(countLine(w), QStringLiteral("total generation3Files"));
}

TEST_F(PushResultTest, InitListsPathsWithoutCounting)
{
    formShowPushScanRet w;
    // init lists paths without counting them, so three lines are shown while the count line says
    // one file.
    w.init({QStringLiteral("/out/x.jpg"), QStringLiteral("/out/y.jpg")});
    w.addPicPath(QStringLiteral("/out/z.jpg"));
    EXPECT_EQ(listed(w).size(), 3);
    EXPECT_EQ(countLine(w), QStringLiteral("total generation1Files"));
}

TEST_F(PushResultTest, TextsPerLanguage)
{
    struct Case
    {
        const char *language;
        QString count;
        QString title;
        QString exit;
        QString windowTitle;
        QString folderNotMade; // for page.jpg, /home/u/Desktop, "Permission denied"
    };
    // The Chinese text for a folder that cannot be made uses full-width punctuation around the
    // folder and the reason.
    const QString chineseFolder = QStringLiteral("未保存：page.jpg（无法创建文件夹 /home/u/Desktop：Permission denied）");
    // An empty language falls back to the Chinese texts.
    const Case cases[] = {
        {"english", QStringLiteral("total generation2Files"), QStringLiteral("Push scan"),
         QStringLiteral("Exit"), QStringLiteral("Push scan files"),
         QStringLiteral("Not saved: page.jpg (the folder /home/u/Desktop cannot be made: Permission denied)")},
        {"russian", QStringLiteral("Когенерация2Файл"), QStringLiteral("Push-сканирование"),
         QStringLiteral("Выход"), QStringLiteral("Файлы push-сканирования"),
         QStringLiteral("Не сохранено: page.jpg (не удаётся создать папку /home/u/Desktop: Permission denied)")},
        {"chinese", QStringLiteral("共生成2个文件"), QStringLiteral("推扫描"), QStringLiteral("退出"),
         QStringLiteral("推扫描文件生成"), chineseFolder},
        {"", QStringLiteral("共生成2个文件"), QStringLiteral("推扫描"), QStringLiteral("退出"),
         QStringLiteral("推扫描文件生成"), chineseFolder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // Each pass builds a fresh window after setting the language, because the texts are fixed
        // when the window is made.
        wekCommon::setLanguageShow(QString::fromUtf8(c.language));
        formShowPushScanRet w;
        w.addPicPath(QStringLiteral("/out/a.jpg"));
        w.addPicPath(QStringLiteral("/out/b.jpg"));
        EXPECT_EQ(countLine(w), c.count);
        EXPECT_EQ(child<QLabel>(w, "laTitleTxt")->text(), c.title);
        EXPECT_EQ(child<QPushButton>(w, "btnExit")->text(), c.exit);
        EXPECT_EQ(w.windowTitle(), c.windowTitle);
        // A push whose folder cannot be made names the folder and why, and
        // is not counted.
        w.addFolderNotMade(QStringLiteral("page.jpg"), QStringLiteral("/home/u/Desktop"),
                           QStringLiteral("Permission denied"));
        // The third line follows the two paths. value() gives an empty string rather than failing
        // when that line is missing.
        EXPECT_EQ(listed(w).value(2), c.folderNotMade);
        // The folder failure leaves the count at 2.
        EXPECT_EQ(countLine(w), c.count);
    }
    // The translator served only the window's set-up.
    EXPECT_EQ(QCoreApplication::translate("formShowPushScanRet", "退出"), QStringLiteral("退出"));
}

TEST_F(PushResultTest, Skins)
{
    // Skin 1's sheet is the reference that skins 3 and -1 must match; it uses the red list
    // artwork.
    const QString formSheet = [] {
        wekCommon::setUiSkinType(1);
        formShowPushScanRet w;
        return w.styleSheet();
    }();
    EXPECT_TRUE(formSheet.contains(QStringLiteral(":/ui/red/listDeviceUi.png")));

    struct Case
    {
        int skin;
        const char *head; // empty: the form's own sheet
        const char *title;
    };
    // Skins 0 and 2 share the head and differ in the exit button and title colours. Any other skin
    // keeps the form's own sheet.
    const Case cases[] = {
        {0, "#formShowPushScanRet,#tePushFilePaths{border-radius: 8px;}"
            "#formShowPushScanRet{border-image: url(:/ui/blue/listUi.png);border-radius: 8px;}"
            "#btnExit{background-color:rgb(255, 255, 255);color:rgb(29, 137, 239);",
         "#wiTitle{background-color:rgb(255, 255, 255);"},
        {2, "#formShowPushScanRet,#tePushFilePaths{border-radius: 8px;}"
            "#formShowPushScanRet{border-image: url(:/ui/blue/listUi.png);border-radius: 8px;}"
            "#btnExit{background-color:rgb(255, 255, 255);color:rgb(226, 41, 17);",
         "#laTitleTxt{color:rgb(255, 255, 255);}#wiTitle{background-color:rgb(241, 84, 53);"},
        {3, "", ""},
        {-1, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.skin);
        wekCommon::setUiSkinType(c.skin);
        formShowPushScanRet w;
        const QString sheet = w.styleSheet();
        // An empty head marks a skin expected to leave the sheet exactly as the form built it.
        if (*c.head == '\0') {
            EXPECT_EQ(sheet, formSheet);
            continue;
        }
        EXPECT_TRUE(sheet.startsWith(QLatin1String(c.head))) << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(QLatin1String(c.title)));
        // Both built sheets end with the same laFindTxt rule, whatever their skin.
        EXPECT_TRUE(sheet.endsWith(QStringLiteral("#laFindTxt{border-color: rgb(255, 255, 255);}")));
        // The red skin has no hover rule for the title buttons.
        EXPECT_EQ(sheet.contains(QStringLiteral("#btnQuit:hover")), c.skin == 0);
    }
}

TEST_F(PushResultTest, ArtworkIsCompiledIn)
{
    // The window is built first so that the image paths below resolve.
    formShowPushScanRet w; // registers the resources
    for (const char *path : {":/ui/red/listDeviceUi.png", ":/ui/blue/listUi.png"}) {
        EXPECT_FALSE(QPixmap(QLatin1String(path)).isNull()) << path;
    }
    for (const char *skin : {"blue", "red"}) {
        // Each of the two skins must have all four title icons, each 16 by 16.
        for (const char *name : {"scanner", "quit", "max", "min"}) {
            const QString path = QStringLiteral(":/ui/%1/%2-16.png").arg(QLatin1String(skin), QLatin1String(name));
            EXPECT_EQ(QPixmap(path).size(), QSize(16, 16)) << path.toStdString();
        }
    }
}

TEST_F(PushResultTest, FramelessWithTitleButtons)
{
    formShowPushScanRet w;
    // The window draws its own frame, and the title bar tracks the mouse too, as the window itself
    // does.
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(w.hasMouseTracking());
    EXPECT_TRUE(child<QWidget>(w, "wiTitle")->hasMouseTracking());
    w.show();
    // The max button toggles: a first click maximises and a second restores.
    child<QPushButton>(w, "btnMax")->click();
    EXPECT_TRUE(w.isMaximized());
    child<QPushButton>(w, "btnMax")->click();
    EXPECT_FALSE(w.isMaximized());
    child<QPushButton>(w, "btnMin")->click();
    EXPECT_TRUE(w.isMinimized());
}

// The path list takes the room beside the count column, so long paths do
// not wrap into a narrow strip.
TEST_F(PushResultTest, PathListTakesTheBodyWidth)
{
    formShowPushScanRet w;
    // processEvents lets the layout take the new size before the widths are measured.
    w.resize(750, 518);
    w.show();
    QApplication::processEvents();
    const QWidget *paths = child<QTextEdit>(w, "tePushFilePaths");
    const QWidget *counts = child<QWidget>(w, "groupBox");
    // With the window 750 wide, the list must be more than twice the count box's width, with at
    // most 30 px between them.
    EXPECT_GT(paths->width(), 2 * counts->width()) << paths->width() << " beside " << counts->width();
    EXPECT_LE(counts->x() - (paths->x() + paths->width()), 30);
}

} // namespace
