// R7700-family transfers. Placeholder reads until the R7700 transfer lands:
// nothing is read, so callers see "no reply".
#include "kivmfpclinet.h"

KivMfpMessage *KivMfpClinet::r7700LinuxUsbOnlyRead(QByteArray &data, unsigned int, unsigned short &type)
{
    data.clear();
    type = 0;
    return nullptr;
}
