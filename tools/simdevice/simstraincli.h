#ifndef KIVSIM_SIMSTRAINCLI_H
#define KIVSIM_SIMSTRAINCLI_H

#include "simpushholders.h"
#include "simpushschedule.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QCommandLineParser;

namespace kivsim {

// Pressing a push host from kiv-simdevice's command line, to try by hand what
// the strain tests do:
//   --hold-to PORT                  connections from the device's address
//                                   that try to hold every receiver
//   --hold-mode silent|junk|file    nothing, junk now and then, or a valid
//                                   header and then file bytes (default file)
//   --hold-connections N            how many (default 16), each opened again
//                                   when the host closes it
//   --hold-rate BYTES               file: bytes per second each, steadily
//   --hold-drip BYTES:MS            junk, file: BYTES every MS otherwise
//   --hold-announce BYTES           file: the size announced (default 1 GiB)
//   --hold-seconds S                how long (default 60)
//   --schedule-to PORT              the device's own pushes to PORT
//   --schedule N:MS                 N pushes, one every MS (default 10:4000)
//   --schedule-out DIR              the host's output folder, where each
//                                   push is looked for
//   --schedule-bytes N              bytes of each push (default 20000)
//   --strain-from ADDRESS           loopback source of both (default 127.0.0.1)
struct SimStrainCliOptions
{
    bool hold = false;
    SimHoldPlan holdPlan;
    bool schedule = false;
    SimPushSchedulePlan schedulePlan;
};

class SimStrainCli
{
public:
    static void addOptions(QCommandLineParser &parser);
    // Sets `error` (when still empty) on a wrong value.
    static void read(const QCommandLineParser &parser, SimStrainCliOptions *options, QString *error);
};

// Runs what the options ask for. Prints "HOLDING <n>" once the holders hold
// their connections, "HOLD opened=<n> closed=<n> sent=<bytes>" when they end,
// "SCHEDULE_PUSH <i> stored in <ms> ms" or "SCHEDULE_PUSH <i> not stored: <why>"
// for each push and "SCHEDULE stored=<n> of <n> slowest=<ms>" at the end.
class SimStrainCliRun : public QObject
{
    Q_OBJECT
public:
    SimStrainCliRun(const SimStrainCliOptions &options, std::function<void(const QString &)> print);
    ~SimStrainCliRun() override;

    bool start();

private:
    void poll();

    SimStrainCliOptions m_options;
    std::function<void(const QString &)> m_print;
    std::unique_ptr<SimPushHolders> m_holders;
    std::unique_ptr<SimPushSchedule> m_schedule;
    bool m_holding = false;
    bool m_holdReported = false;
    bool m_scheduleReported = false;
};

} // namespace kivsim

#endif
