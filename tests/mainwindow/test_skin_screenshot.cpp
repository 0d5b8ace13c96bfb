// The skins on a real X display (Xvfb): a screenshot of the screen shows the
// scan button in the skin's colour, and the window fits the screen.
#include "../support/virtualDisplay.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace {

constexpr int kWaitMs = 20000;

struct Shown
{
    QRect screen;
    QRect window;
    QRect scan;
    double dpi = 0;
};

QRect rectOf(const QString &line)
{
    const QStringList p = line.split(QLatin1Char(' '));
    return p.size() == 5 ? QRect(p[1].toInt(), p[2].toInt(), p[3].toInt(), p[4].toInt()) : QRect();
}

class ShownWindow
{
public:
    ShownWindow(const QString &display, int skin, const char *language, const char *useQss)
    {
        // The window's configuration lives here: the program is killed at
        // the end and cannot remove a folder of its own.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // 120 dpi is the rate 1.0 of the screen fit.
        env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("120"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(KIV_SKINSHOT_EXE),
                      {QString::number(skin), QString::fromLatin1(language), QString::fromLatin1(useQss),
                       settings.path()});
        program.waitForStarted(kWaitMs);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kWaitMs && program.state() == QProcess::Running) {
            if (!program.canReadLine() && !program.waitForReadyRead(200))
                continue;
            const QString line = QString::fromLatin1(program.readLine()).trimmed();
            if (line.startsWith(QLatin1String("SCREEN ")))
                shown.screen = rectOf(line);
            else if (line.startsWith(QLatin1String("WINDOW ")))
                shown.window = rectOf(line);
            else if (line.startsWith(QLatin1String("SCAN ")))
                shown.scan = rectOf(line);
            else if (line.startsWith(QLatin1String("DPI ")))
                shown.dpi = line.mid(4).toDouble();
            else if (line == QLatin1String("READY")) {
                ready = true;
                break;
            }
        }
    }
    ~ShownWindow()
    {
        program.kill();
        program.waitForFinished(5000);
    }
    bool ready = false;
    Shown shown;
    QString errors() { return QString::fromLocal8Bit(program.readAllStandardError()).right(2000); }

private:
    QTemporaryDir settings;
    QProcess program;
};

QImage screenshot(const QString &display, const QString &folder)
{
    const QString path = folder + QStringLiteral("/shot.png");
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-display"), display, QStringLiteral("-window"), QStringLiteral("root"), path});
    if (!import.waitForFinished(kWaitMs) || import.exitCode() != 0)
        return QImage();
    return QImage(path);
}

// Share of the button's pixels in exactly that colour (text and icon aside).
double shareOfColour(const QImage &shot, const QRect &area, QColor colour)
{
    int hits = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            ++all;
            hits += shot.pixelColor(x, y) == colour;
        }
    return all ? double(hits) / all : 0.0;
}

} // namespace

TEST(SkinScreenshot, ScanButtonInTheSkinColourAndWindowFitsTheScreen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed (Debian packages xvfb, imagemagick)";

    VirtualDisplay display;
    ASSERT_FALSE(display.name.isEmpty()) << "Xvfb did not start";
    QTemporaryDir folder;

    const struct
    {
        int skin;
        QColor colour;
    } cases[] = {{0, QColor(29, 137, 239)}, {1, QColor(241, 84, 53)}, {2, QColor(241, 84, 53)}};
    for (const auto &c : cases) {
        ShownWindow window(display.name, c.skin, "english", "yes");
        ASSERT_TRUE(window.ready) << "skin " << c.skin << "\n" << window.errors().toStdString();
        const Shown &s = window.shown;
        EXPECT_DOUBLE_EQ(s.dpi, 120.0);

        // 0.72 and 0.87 of the 1920 x 1080 screen, whole on the screen, the
        // scan button inside the window.
        EXPECT_EQ(s.window.size(), QSize(1382, 939)) << "skin " << c.skin;
        EXPECT_TRUE(s.screen.contains(s.window)) << "skin " << c.skin;
        EXPECT_TRUE(s.window.contains(s.scan)) << "skin " << c.skin;
        EXPECT_GT(s.scan.width(), 100);

        const QImage shot = screenshot(display.name, folder.path());
        ASSERT_FALSE(shot.isNull()) << "no screenshot";
        EXPECT_GT(shareOfColour(shot, s.scan, c.colour), 0.6)
            << "skin " << c.skin << " button at " << s.scan.x() << "," << s.scan.y();
    }
}
