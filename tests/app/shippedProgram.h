#ifndef SHIPPEDPROGRAM_H
#define SHIPPEDPROGRAM_H

// KivScanner in a sandbox with the shipped configuration files and an
// answering simulated device on 127.0.0.1, which the start-up search takes
// as found.
#include "programSandbox.h"
#include "simdevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

class ShippedProgram
{
public:
    explicit ShippedProgram(const QString &tag,
                            ProgramSandbox::Placement placement = ProgramSandbox::Placement::Private)
        : box(tag, placement)
    {
        const QString shipped = QFileInfo(QStringLiteral(KIV_SHIPPED_CONFIG)).absolutePath();
        ready = device.start() && box.isValid() && QDir().mkpath(home());
        for (const char *name : {"kivScanConfig.ini", "kivScanSetDefault.ini"}) {
            const QString file = QLatin1String(name);
            ready = ready && QFile::copy(shipped + QLatin1Char('/') + file, box.dir() + QLatin1Char('/') + file);
        }
    }

    // The home folder the program gets (its output folder is the desktop there).
    QString home() const { return box.dir() + QStringLiteral("/home"); }

    // Replaces the line `from` of a configuration file beside the program.
    bool setLine(const char *file, const QString &from, const QString &to) const
    {
        QFile ini(box.dir() + QLatin1Char('/') + QLatin1String(file));
        if (!ini.open(QIODevice::ReadOnly))
            return false;
        QString text = QString::fromUtf8(ini.readAll());
        ini.close();
        if (!text.contains(from))
            return false;
        text.replace(from, to);
        return ini.open(QIODevice::WriteOnly | QIODevice::Truncate) && ini.write(text.toUtf8()) > 0;
    }

    QStringList deviceSwitches() const
    {
        QStringList switches{QStringLiteral("KIV_TEST_DEVICE_INFO=net;Quelmar.M1.x;127.0.0.1"),
                             QStringLiteral("KIV_TEST_DEVICE_PORT=%1").arg(device.port()),
                             QStringLiteral("HOME=") + home()};
#ifdef __SANITIZE_ADDRESS__
        // What is timed is the program's own ending. The sanitizer's leak
        // scan at exit (and the full stacks it needs for Qt's offscreen
        // screen) takes seconds of its own on a loaded machine; the
        // program's leaks are checked by the other program tests.
        switches << QStringLiteral("LSAN_OPTIONS=detect_leaks=0");
#endif
        return switches;
    }

    kivsim::SimDevice device;
    ProgramSandbox box;
    bool ready = false;
};

#endif // SHIPPEDPROGRAM_H
