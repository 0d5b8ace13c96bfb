#ifndef PUSHSCANLIMITS_H
#define PUSHSCANLIMITS_H

#include <QtGlobal>

// How long a push connection may take over each part of its work, so that a
// peer that sends slowly or not at all cannot hold a receiver, or keep the
// device's own pushes waiting, for long. The clocks are not restarted by
// arrivals: a byte now and then buys no time.
// The program uses these values; tests may shorten them.
struct pushScanLimits
{
    // The header and the JSON must have come this long after the receiver
    // started reading. A device sends them at once.
    int headDeadlineMs = 5000;
    // From the header on, every window of this length must bring at least
    // minWindowBytes file bytes, or the rest of the file when less is left.
    int rateWindowMs = 5000;
    qint64 minWindowBytes = 16 * 1024;
    // When a connection waits for a receiver, a receiver that has gone this
    // long without a complete header gives it its place.
    int yieldAfterMs = 1000;
    // A device on a LAN sends its file at 1 MB/s or faster. When every
    // place is taken, the push that has waited longest with its header and
    // JSON come takes a place, judged by what the receivers do, never by
    // what anyone announces: at once that of the receiver measured slowest
    // below this pace (over its current rate window, or the last one while
    // the current is younger than a second; a file begun less than a second
    // ago keeps its place unless a quarter second has brought less than a
    // quarter of the pace). So a receiver that keeps a LAN's pace is never
    // cut while one below the pace holds a place, and peers that announce a
    // small file and then dribble cannot keep the device's pushes out,
    // however many they are. Only when every receiver measures at the pace
    // or more does one give way, to a push that has waited displaceAfterMs:
    // the one whose file will take longest at the rate it comes, if that is
    // longer than the waiting file would take at this pace; so peers that
    // announce a huge file and keep the pace cannot keep the device out
    // either.
    qint64 paceBytesPerSecond = 256 * 1024;
    int displaceAfterMs = 1000;
    // A waiting connection that has not sent its complete header and JSON
    // this long after it was accepted is closed, whatever it did send.
    int waitHeadMs = 1000;
    // When pushScanAcceptor::kMaxWaiting connections wait, a newcomer takes
    // the place of the longest-waiting one without a complete header, once
    // that one has waited this long: a device's header follows its
    // connection within a round trip.
    int roomDwellMs = 50;
    // When pushScanAcceptor::kMaxWaiting wait and each has its header (every
    // place is taken by transfers that keep the pace), a newcomer takes the
    // place of the longest-waiting one once that has waited this long, so
    // that such waiting connections cannot keep the device's next
    // connection in the listen queue for good.
    int roomKeepMs = 30000;
    // Receivers at a time; 0: pushScanAcceptor::receiverBudget().
    int maxReceivers = 0;
};

#endif // PUSHSCANLIMITS_H
