#ifndef KIVSIM_SIMCLI_H
#define KIVSIM_SIMCLI_H

#include "simdiscoverycli.h"
#include "simheartcli.h"
#include "simscript.h"
#include "simstraincli.h"

#include <QCommandLineParser>
#include <QJsonObject>
#include <QMap>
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
    // --reply: fields merged over the device's own reply, by request type.
    QMap<quint16, QJsonObject> replyFields;
    SimHeartCliOptions pushScan; // heartbeat server and push client
    SimStrainCliOptions strain;  // holders and the device's own pushes
    QString error; // not empty: the arguments were wrong
    QStringList notes; // for standard error: what the device serves, pages it cannot make documents of
};

class SimCli
{
public:
    static SimCliOptions parse(const QStringList &arguments);
    // One line for a received frame; the PDF password of a scan start is masked.
    static QString describe(const SimReceivedFrame &frame);

    static bool parseFault(const QString &text, SimFaultRule *rule);
    static bool parseSteps(const QString &text, QVector<SimTaskStep> *steps);
    // "0x0006" and the like, or "any".
    static bool parseType(const QString &text, quint16 *type);
    // TYPE:{JSON object}, e.g. 0x0004:{"DeviceName":"M1X"} (simcli_reply.cpp).
    static bool parseReply(const QString &text, quint16 *type, QJsonObject *fields);

private:
    // --files, or the sample pages without it; --deliver (simcli_pages.cpp).
    static void addPageOptions(QCommandLineParser &parser);
    static void readPageOptions(const QCommandLineParser &parser, SimCliOptions *options);
    static void addReplyOption(QCommandLineParser &parser);
    static void readReplyOptions(const QCommandLineParser &parser, SimCliOptions *options);
};

} // namespace kivsim

#endif
