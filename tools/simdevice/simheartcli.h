#ifndef KIVSIM_SIMHEARTCLI_H
#define KIVSIM_SIMHEARTCLI_H

#include "simheart.h"
#include "simpushclient.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QCommandLineParser;

namespace kivsim {

class SimHeartServer;

// The push-scan side of kiv-simdevice's command line:
//   --heart                         run the heartbeat server ("HEART_PORT <n>")
//   --heart-reply LIST              answer, silence, junk, split, enc1, enc2,
//                                   extra, wrong-trailer, double (joined by ",")
//   --push-to PORT|last             push one file to that port, or to the
//                                   "PushFilePort" of the first report
//   --push-name NAME                its "FileName" (default page.jpg)
//   --push-file PATH | --push-bytes N   its bytes (default 486 pattern bytes)
//   --push-pieces N[,N...]          write sizes, the last repeating
//   --push-piece-delay MS           pause between pieces
//   --push-from ADDRESS             loopback source address (default 127.0.0.1)
struct SimHeartCliOptions
{
    bool heart = false;
    SimHeartReply reply;
    bool push = false;
    bool pushToLastReport = false;
    SimPushPlan plan;
};

class SimHeartCli
{
public:
    static void addOptions(QCommandLineParser &parser);
    // Sets `error` (when still empty) on a wrong value.
    static void read(const QCommandLineParser &parser, SimHeartCliOptions *options, QString *error);
    static bool parseReply(const QString &text, SimHeartReply *reply);
};

// Runs what the options ask for and prints one line per event through `print`:
// "HEART_PORT <n>", "HEART conn=<id> at=<ms> json=<json>", "PUSHED <bytes>"
// or "PUSH_FAILED <why>".
class SimHeartCliRun : public QObject
{
    Q_OBJECT
public:
    SimHeartCliRun(const SimHeartCliOptions &options, std::function<void(const QString &)> print);
    ~SimHeartCliRun() override;

    bool start();

private:
    void pollPush();

    SimHeartCliOptions m_options;
    std::function<void(const QString &)> m_print;
    std::unique_ptr<SimHeartServer> m_heart;
    std::unique_ptr<SimPushClient> m_push;
    bool m_pushStarted = false;
    bool m_pushReported = false;
};

} // namespace kivsim

#endif
