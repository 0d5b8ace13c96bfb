#ifndef KIVSIM_SIMFAULTS_H
#define KIVSIM_SIMFAULTS_H

#include "simoutput.h"
#include "simscript.h"

namespace kivsim {

// Turns a well-formed answer into a misbehaving one. Faults that rewrite the
// header or trailer act on the frames built in memory (the header of the
// first frame, the trailer of the last); streamed file parts stay as they are.
class SimFaults
{
public:
    static constexpr quint32 kHugeTotalLength = 0xC0000000u; // about 3 GB
    static constexpr quint16 kUnknownEncoding = 7;

    // `encoding` is the reply encoding, used for the stale frame.
    static void apply(const SimFaultRule &rule, quint16 requestType, quint16 encoding,
                      const QByteArray &noise, SimResponse &response);

private:
    static void wrongTrailer(SimResponse &response);
    static void unknownEncoding(SimResponse &response);
    static void hugeLength(quint16 requestType, quint16 encoding, SimResponse &response);
    static void tinySegments(SimResponse &response);
};

} // namespace kivsim

#endif
