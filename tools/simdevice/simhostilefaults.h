#ifndef KIVSIM_SIMHOSTILEFAULTS_H
#define KIVSIM_SIMHOSTILEFAULTS_H

#include "simoutput.h"
#include "simscript.h"

namespace kivsim {

// Replies of a hostile device, made from the device's own answer: a get-file
// reply that names a file but brings no bytes, one whose JSON names two
// files, JSON that does not parse, and a link that sends junk for ever.
class SimHostileFaults
{
public:
    // Junk sent at most (the client is expected to give up long before).
    static constexpr qint64 kJunkCapBytes = qint64(1) << 30;

    static void apply(const SimFaultRule &rule, SimResponse &response);
};

} // namespace kivsim

#endif
