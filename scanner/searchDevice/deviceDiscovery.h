#ifndef DEVICEDISCOVERY_H
#define DEVICEDISCOVERY_H

// The network discovery exchange, shared by the three searches (start-up
// search, device list window, connection-choice window): UDP probes to the
// broadcast destinations, then one reading pass over the replies that turns
// the accepted ones into "net" device-info texts. The owners differ only in
// the settings of their profile (timer, pause, duplicate rule, end-step rule,
// log texts).

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>


enum class discoveryOwner
{
    StartupSearch,
    DeviceList,
    PortChoose,
};

struct discoveryProfile
{
    int endTimerMs;             // the end-of-search timer, started after sending
    int pauseMs;                // wait after the first reply before reading
    bool dropRepeatOfLast;      // an accepted record equal to the found list's last is dropped
    bool stopTimerAfterReading; // the reading pass stops the end timer itself
    bool endStepOnce;           // the end step runs once per search and detaches the reader
    const char *logPrefix;      // before "sleep get data:", "loop send udp data", "udp mask ..."
    const char *nameLog;        // before the accepted name: "name is" / "find device name is"
    const char *bcastWord;      // "broadcast" / "bcast"
};

class deviceDiscovery : public QObject
{
    Q_OBJECT
public:
    // Bounds of what the network may make one search do.
    static constexpr int kMaxDatagramsPerPass = 256;
    static constexpr int kMaxNameBytes = 1024;
    static constexpr int kMaxRecordsPerSearch = 64;

    deviceDiscovery(discoveryOwner owner, QObject *parent);
    ~deviceDiscovery() override;

    static const discoveryProfile &profileOf(discoveryOwner owner);
    const discoveryProfile &profile() const { return settings; }

    // Inputs of the next search: the probe texts (one datagram per text and
    // destination), the known-name text, and the show-all switch, which is
    // asked once per reading pass.
    void setProbeTexts(const QStringList &texts);
    void setKnownNames(const QString &names);
    void setShowAll(std::function<bool()> showAll);
    // Where accepted records go; netList (start-up search only) may be null.
    void setLists(QVector<QString> *found, QVector<QString> *netList);
    // The owner's end-of-search step, run by the end timer or after a reading pass.
    void setEndStep(std::function<void()> endStep);

    // Probe step: drops the previous search's socket and timer, sends every
    // probe text to every destination, then starts the end timer and attaches
    // the reading pass to the socket.
    void start();
    // The reading pass (attached to the socket's readyRead): pauses, reads the
    // pending replies, records the accepted ones, detaches itself and ends the
    // search.
    void getScannerData();
    // Ends the search (the end timer's trigger).
    void endSearch();

    QUdpSocket *socket() const { return udpSocket; }
    QTimer *endTimer() const { return searchTimer; }
    bool isReaderAttached() const { return readerAttached; }

    // The acceptance filter of one reply (its whole text and its model).
    static bool acceptReply(const QString &reply, const QString &model, const QString &knownNames, bool showAll);
    // The sender's IPv4 address as the record gives it; empty when it has none.
    static QString senderIpv4(const QHostAddress &sender);

signals:
    // The first reply of a pass has arrived; the pass pauses before reading.
    void readingStarted();

private:
    void sendProbes();
    void detachReader();
    // Reads and handles one datagram; false when reading must stop.
    bool readOneReply(bool showAll);
    void recordReply(const QString &name, const QString &address);

    const discoveryProfile &settings;
    QStringList probeTexts;
    QString knownNames;
    std::function<bool()> showAllSwitch;
    std::function<void()> endStep;
    QVector<QString> *foundList = nullptr;
    QVector<QString> *netList = nullptr;

    QPointer<QUdpSocket> udpSocket;
    QPointer<QTimer> searchTimer;
    bool readerAttached = false;
    quint64 searchNumber = 1;  // numbers the searches; each start takes the next
    quint64 readingPassOf = 0; // the search whose reading pass is pausing; 0: none
    bool searchEnded = false;
    int recordsThisSearch = 0;
};

#endif // DEVICEDISCOVERY_H
