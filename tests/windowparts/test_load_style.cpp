// Style sheets from files, and the compiled-in light-blue theme.
#include "common/kivResources.h"
#include "common/loadStyle.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

TEST(LoadStyle, LightBlueThemeGivesItsFirstColourToThePalette)
{
    initKivResources();
    QFile resource(QStringLiteral(":/new/prefix/qss/lightblue.css"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray bytes = resource.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFQPalette{background:#EAF7FF;}"));

    QWidget window;
    loadStyle(&window, QStringLiteral(":/new/prefix/qss/lightblue.css"));
    EXPECT_TRUE(window.styleSheet().startsWith(QStringLiteral("QPalette{background:#EAF7FF;}")));
    EXPECT_EQ(window.styleSheet().mid(20, 7), QStringLiteral("#EAF7FF"));
    EXPECT_EQ(window.palette().color(QPalette::Button), QColor(QStringLiteral("#EAF7FF")));
}

TEST(LoadStyle, WordsJoinedByLineBreaks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("style.css"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("QPalette{background:#112233;}\n\n  QLabel{color:red;}\tQPushButton{ }\n");
    file.close();
    QWidget window;
    loadStyle(&window, path);
    EXPECT_EQ(window.styleSheet(),
              QStringLiteral("QPalette{background:#112233;}\nQLabel{color:red;}\nQPushButton{\n}"));
    EXPECT_EQ(window.palette().color(QPalette::Button), QColor(QStringLiteral("#112233")));
}

TEST(LoadStyle, UnreadableFileChangesNothing)
{
    QWidget window;
    const QPalette before = window.palette();
    loadStyle(&window, QStringLiteral("/nonexistent/style.css"));
    EXPECT_TRUE(window.styleSheet().isEmpty());
    EXPECT_EQ(window.palette(), before);
}
