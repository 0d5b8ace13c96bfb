#include "usbbulkio.h"

UsbBulkIo::~UsbBulkIo() = default;
