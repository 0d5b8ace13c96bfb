/*
 * Defines the defaulted destructors of the bulk-transfer and test-bus interfaces.
 */
#include "usbbulkio.h"

UsbBulkIo::~UsbBulkIo() = default;

UsbTestBus::~UsbTestBus() = default;
