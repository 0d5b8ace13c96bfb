#ifndef KIVMFPCLIENTTCPHB7_H
#define KIVMFPCLIENTTCPHB7_H

#include "kivmfpclienttcp.h"

// TCP link of the Hb7 family: one 20 s time-out for the connection and every wait.
class KIVMFPCOMM_EXPORT KivMfpClientTcpHb7 : public KivMfpClientTcp
{
public:
    KivMfpClientTcpHb7(const QString &host, int port);
    void setTimeOut(int first, int second, int third) override;
};

#endif // KIVMFPCLIENTTCPHB7_H
