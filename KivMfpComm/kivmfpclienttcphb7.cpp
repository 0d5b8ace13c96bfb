/*
 * Sets the Hb7 TCP link's 20 s waits; only a positive third value replaces both.
 */
#include "kivmfpclienttcphb7.h"

KivMfpClientTcpHb7::KivMfpClientTcpHb7(const QString &h, int p) : KivMfpClientTcp(h, p, 20000, 20000) {}

void KivMfpClientTcpHb7::setTimeOut(int, int, int third)
{
    if (third > 0) {
        connectTimeoutMs = third;
        readWaitMs = third;
    }
}
