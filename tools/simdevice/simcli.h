#ifndef KIVSIM_SIMCLI_H
#define KIVSIM_SIMCLI_H

#include "simdiscoverycli.h"
#include "simheartcli.h"
#include "simscript.h"

#include <QStringList>

namespace kivsim {

struct SimReceivedFrame;

// Command-line settings of kiv-simdevice, parsed from the argument list.
struct SimCliOptions
{
    SimScanScript script;
    QVector<SimFaultRule> faults;
    int replyEncoding = -1;
    int lifetimeSeconds = 3600;
    bool quiet = false;
    SimDiscoveryOptions discovery;
    SimListenOption listen;
    SimHeartCliOptions pushScan; // heartbeat server and push client
    QString error; // not empty: the arguments were wrong
};

class SimCli
{
public:
    static SimCliOptions parse(const QStringList &arguments);
    // One line for a received frame; the PDF password of a scan start is masked.
    static QString describe(const SimReceivedFrame &frame);

    static bool parseFault(const QString &text, SimFaultRule *rule);
    static bool parseSteps(const QString &text, QVector<SimTaskStep> *steps);
};

} // namespace kivsim

#endif
