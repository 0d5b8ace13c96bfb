// Shows the main window on the display it is given and reports where the
// window and its scan button are, for the screenshot test. Arguments:
// skin number, language word, UiShowUseQss word, and the folder for its
// configuration files (the caller's: this program is killed, so it cleans up
// nothing). Runs until killed (at most 60 s).
#include "common/wekcommon.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QDir>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {
constexpr int kLifetimeMs = 60000;

void writeText(const QString &path, const char *text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

void report(const char *what, const QRect &r)
{
    std::printf("%s %d %d %d %d\n", what, r.x(), r.y(), r.width(), r.height());
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s SKIN LANGUAGE USEQSS FOLDER\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[4]));
    writeText(dir.filePath(QStringLiteral("kivScanConfig.ini")), "[Devices]\ndeviceType=AUTOFIND\n");
    writeText(dir.filePath(QStringLiteral("kivScanSetDefault.ini")), "[kivScanSet]\nResolution=300\n");
    wekCommon::setCfgFilePath(dir.filePath(QStringLiteral("kivScanConfig.ini")));
    wekCommon::setScanSetParFilePath(dir.filePath(QStringLiteral("kivScanSetDefault.ini")));
    wekCommon::setUiSkinType(QString::fromLatin1(argv[1]).toInt());
    wekCommon::setLanguageShow(QString::fromLatin1(argv[2]));
    wekCommon::setUiQss(QString::fromLatin1(argv[3]));

    MainWindow window;
    if (!window.init(QString()))
        return 3;
    window.show();

    auto *ready = new QTimer(&app);
    QObject::connect(ready, &QTimer::timeout, &app, [&window, ready] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        ready->stop();
        // Let the first paint reach the display.
        QTimer::singleShot(500, [&window] {
            const auto place = [&window](const char *name) {
                const auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name));
                return QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            };
            report("SCREEN", window.screen()->geometry());
            report("WINDOW", window.geometry());
            report("SCAN", place("btnScan"));
            report("LEFTTURN", place("btnLeftFlip"));
            report("RIGHTTURN", place("btnRIghtFlip"));
            std::printf("DPI %g\nREADY\n", window.screen()->logicalDotsPerInch());
            std::fflush(stdout);
        });
    });
    ready->start(50);
    QTimer::singleShot(kLifetimeMs, &app, &QApplication::quit);
    return app.exec();
}
