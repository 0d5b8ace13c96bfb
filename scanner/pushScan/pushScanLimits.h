#ifndef PUSHSCANLIMITS_H
#define PUSHSCANLIMITS_H

#include <QtGlobal>

// How long a push connection may take over each part of its work, so that a
// peer that sends slowly or not at all cannot hold a receiver for long. The
// clocks are not restarted by arrivals: a byte now and then buys no time.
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
    // When more connections wait than pushScanAcceptor::kKeepWaiting, those
    // that have waited this long without sending a byte are closed, the
    // longest-waiting first. A device's first bytes follow its connection
    // within a round trip.
    int waitIdleMs = 250;
};

#endif // PUSHSCANLIMITS_H
