// What the device windows show for a record, and how a typed address is read.
#include "searchDevice/deviceInfoText.h"

#include <gtest/gtest.h>

TEST(DeviceDisplayText, EachKindShowsItsModelRule)
{
    // Models keyed by the id after the '&'.
    const QMap<QString, QString> models{{"0c3d", "M7"}, {"0e4f", "R7-px"}, {"0a0b", "PN6"}, {"7702", "W1"}};
    const struct
    {
        const char *record;
        const char *shown;
        bool known;
    } cases[] = {
        {"net;Quelmar.M1.A1;192.168.1.20", "M1 192.168.1.20", true},
        {"net;Mk.Z20;192.168.1.20", "Mk 192.168.1.20", true},
        {"net;Plain;10.0.0.1", "Plain 10.0.0.1", true},
        {"net;a.b.c.d;10.0.0.1", "c 10.0.0.1", true},
        {"linuxUsbScan;linuxUsbScan;1a2b&0c3d", "linuxUsbScan M7", true},
        {"linuxUsbScan;linuxUsbScan;1a2b&0e4f", "linuxUsbScan ", true},
        {"linuxUsbScan;linuxUsbScan;1a2b&0a0b", "linuxUsbScan ", true},
        {"linuxUsbScan;linuxUsbScan;1a2b&ffff", "linuxUsbScan ", true},
        {"scan-winUsb;Quelmar;\\\\?\\usb#vid_2e8a&pid_7702#k", "Quelmar W1", true},
        // Missing fields read as empty.
        {"net", " ", true},
        {"linuxUsbScan;linuxUsbScan", "linuxUsbScan ", true},
        {"linuxUsb;linuxUsbScan;/dev/usb/lp0", "", false},
        {"", "", false},
    };
    for (const auto &c : cases) {
        // Preset to the opposite value, so the test shows that displayText writes the flag.
        bool known = !c.known;
        EXPECT_EQ(deviceInfoText::displayText(QString::fromLatin1(c.record), models, &known),
                  QString::fromLatin1(c.shown))
            << c.record;
        EXPECT_EQ(known, c.known) << c.record;
    }
}

// Each of four decimal parts loses its leading zeros. Anything that is not four decimal parts
// comes back unchanged, and 256 is not range-checked here.
TEST(DeviceDisplayText, TypedAddressPartsAreReadAsDecimal)
{
    const struct
    {
        const char *typed;
        const char *read;
    } cases[] = {
        {"192.168.001.010", "192.168.1.10"},
        {"127.0.0.08", "127.0.0.8"},
        {"010.0.0.1", "10.0.0.1"},
        {"127.0.0.7", "127.0.0.7"},
        {"127.0.0.256", "127.0.0.256"},
        // Not four decimal parts: left for the checks to refuse.
        {"127.0.1", "127.0.1"},
        {"127.0.0.", "127.0.0."},
        {"127.0.0.0x1", "127.0.0.0x1"},
        {"127.0.0.+1", "127.0.0.+1"},
        {"127.0.0.99999999999", "127.0.0.99999999999"},
        {"::1", "::1"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(deviceInfoText::typedIPv4(QString::fromLatin1(c.typed)), QString::fromLatin1(c.read)) << c.typed;
}
