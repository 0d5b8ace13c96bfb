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
#include <QVector>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int kWaitMs = 20000;

struct Shown
{
    QRect screen;
    QRect window;
    QRect scan;
    QRect leftTurn;
    QRect rightTurn;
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
            else if (line.startsWith(QLatin1String("LEFTTURN ")))
                shown.leftTurn = rectOf(line);
            else if (line.startsWith(QLatin1String("RIGHTTURN ")))
                shown.rightTurn = rectOf(line);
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

enum class Turn { None, Clockwise, CounterClockwise };

const char *nameOf(Turn turn)
{
    return turn == Turn::Clockwise ? "clockwise" : turn == Turn::CounterClockwise ? "counter-clockwise" : "none";
}

// The turn an open-circle arrow drawn in a strong colour shows: around the
// centre of its strokes, the widest stretch of angles without a stroke is
// the opening, and the arrowhead is the heavier of the two stroke ends beside
// it. Going on past the head leads into the opening: counter-clockwise when
// the head lies on the opening's clockwise side.
Turn turnShown(const QImage &shot, const QRect &area)
{
    QVector<QPointF> ink;
    QPointF sum;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.hsvSaturationF() > 0.35 && c.valueF() > 0.25) {
                ink << QPointF(x, y);
                sum += QPointF(x, y);
            }
        }
    if (ink.size() < 20)
        return Turn::None;
    const QPointF centre = sum / ink.size();
    constexpr int kBins = 36;
    QVector<int> bins(kBins, 0);
    for (const QPointF &p : ink) {
        // Counter-clockwise angle on the screen (y grows downwards).
        double degrees = qRadiansToDegrees(std::atan2(centre.y() - p.y(), p.x() - centre.x()));
        if (degrees < 0)
            degrees += 360;
        ++bins[int(degrees / (360.0 / kBins)) % kBins];
    }
    const int strongest = *std::max_element(bins.begin(), bins.end());
    const auto empty = [&](int i) { return bins[(i + kBins) % kBins] * 20 < strongest; };
    // The longest run of empty bins, walking counter-clockwise.
    int bestStart = -1;
    int bestLength = 0;
    for (int start = 0; start < kBins; ++start) {
        if (!empty(start) || empty(start - 1))
            continue;
        int length = 0;
        while (length < kBins && empty(start + length))
            ++length;
        if (length > bestLength) {
            bestStart = start;
            bestLength = length;
        }
    }
    if (bestStart < 0 || bestLength >= kBins / 2)
        return Turn::None;
    int beforeOpening = 0; // the clockwise side
    int afterOpening = 0;  // the counter-clockwise side
    for (int i = 1; i <= 4; ++i) {
        beforeOpening += bins[(bestStart - i + kBins) % kBins];
        afterOpening += bins[(bestStart + bestLength - 1 + i) % kBins];
    }
    return beforeOpening > afterOpening ? Turn::CounterClockwise : Turn::Clockwise;
}

} // namespace

// A virtual display of its own for each test, and a folder for its shots.
class SkinScreenshot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
            GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed (Debian packages xvfb, imagemagick)";
        display = std::make_unique<VirtualDisplay>();
        ASSERT_FALSE(display->name.isEmpty()) << "Xvfb did not start";
    }

    std::unique_ptr<VirtualDisplay> display;
    QTemporaryDir folder;
};

// The left-turn button (tip "向左旋转") shows a counter-clockwise arrow and
// the right-turn button a clockwise one, in the blue and the red skin and in
// every language.
TEST_F(SkinScreenshot, EachTurnButtonShowsTheTurnItMakes)
{
    for (const int skin : {0, 1}) {
        for (const char *language : {"english", "russian", "chinese"}) {
            SCOPED_TRACE(std::string("skin ") + std::to_string(skin) + " " + language);
            ShownWindow window(display->name, skin, language, "yes");
            ASSERT_TRUE(window.ready) << window.errors().toStdString();
            const QImage shot = screenshot(display->name, folder.path());
            ASSERT_FALSE(shot.isNull()) << "no screenshot";
            EXPECT_STREQ(nameOf(turnShown(shot, window.shown.leftTurn)), nameOf(Turn::CounterClockwise));
            EXPECT_STREQ(nameOf(turnShown(shot, window.shown.rightTurn)), nameOf(Turn::Clockwise));
        }
    }
}

TEST_F(SkinScreenshot, ScanButtonInTheSkinColourAndWindowFitsTheScreen)
{

    const struct
    {
        int skin;
        QColor colour;
    } cases[] = {{0, QColor(29, 137, 239)}, {1, QColor(241, 84, 53)}, {2, QColor(241, 84, 53)}};
    for (const auto &c : cases) {
        ShownWindow window(display->name, c.skin, "english", "yes");
        ASSERT_TRUE(window.ready) << "skin " << c.skin << "\n" << window.errors().toStdString();
        const Shown &s = window.shown;
        EXPECT_DOUBLE_EQ(s.dpi, 120.0);

        // 0.72 and 0.87 of the 1920 x 1080 screen, whole on the screen, the
        // scan button inside the window.
        EXPECT_EQ(s.window.size(), QSize(1382, 939)) << "skin " << c.skin;
        EXPECT_TRUE(s.screen.contains(s.window)) << "skin " << c.skin;
        EXPECT_TRUE(s.window.contains(s.scan)) << "skin " << c.skin;
        EXPECT_GT(s.scan.width(), 100);

        const QImage shot = screenshot(display->name, folder.path());
        ASSERT_FALSE(shot.isNull()) << "no screenshot";
        EXPECT_GT(shareOfColour(shot, s.scan, c.colour), 0.6)
            << "skin " << c.skin << " button at " << s.scan.x() << "," << s.scan.y();
    }
}
