// Reply reader for the libusb link, where each read returns one bulk transfer.
#include "kivmfpclinet.h"

KivMfpMessage *KivMfpClinet::readLibUsbReply(ReadMode)
{
    // Placeholder until the libusb link lands.
    return nullptr;
}
