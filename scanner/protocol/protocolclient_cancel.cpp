// protocolClient: cancelling a running scan, and the recovery that ends
// every scan exchange (pool threads).
#include "protocolclient.h"

bool protocolClient::cacelScanWithThread(int)
{
    bCancelAsked = true;
    return false;
}

bool protocolClient::scanFailRetWithThreadRestart(bool, bool ret)
{
    bScanFinish = true;
    return ret;
}
