#ifndef VIRTUALDISPLAY_H
#define VIRTUALDISPLAY_H

// An X server of its own (Xvfb) on a display number it picks itself, for
// tests that need what only a real display does. `name` stays empty when the
// server did not start.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

class VirtualDisplay
{
public:
    explicit VirtualDisplay(int waitMs = 20000)
    {
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                              QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        if (!server.waitForStarted(waitMs))
            return;
        QElapsedTimer timer;
        timer.start();
        while (!server.canReadLine() && timer.elapsed() < waitMs)
            server.waitForReadyRead(200);
        const QString number = QString::fromLatin1(server.readLine()).trimmed();
        if (!number.isEmpty())
            name = QLatin1Char(':') + number;
    }
    ~VirtualDisplay()
    {
        server.terminate();
        if (!server.waitForFinished(5000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    QString name;

private:
    QProcess server;
};

#endif // VIRTUALDISPLAY_H
