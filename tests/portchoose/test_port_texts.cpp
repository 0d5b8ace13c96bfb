// What the device windows show for a record, and how a typed address is read.
#include "searchDevice/deviceInfoText.h"
#include "searchDevice/ipv4Text.h"

#include <gtest/gtest.h>

TEST(DeviceDisplayText, EachKindShowsItsModelRule)
{
    const QMap<QString, QString> models{{"0c3d", "M7"}, {"0e4f", "R7-px"}, {"0a0b", "PN6"}, {"7702", "W1"}};
    using how = deviceInfoText::shownAs;
    const struct
    {
        const char *record;
        const char *shown;
        how outcome;
    } cases[] = {
        {"net;Quelmar.M1.A1;192.168.1.20", "M1 192.168.1.20", how::Text},
        {"net;Mk.Z20;192.168.1.20", "Mk 192.168.1.20", how::Text},
        {"net;Plain;10.0.0.1", "Plain 10.0.0.1", how::Text},
        {"net;a.b.c.d;10.0.0.1", "c 10.0.0.1", how::Text},
        {"linuxUsbScan;linuxUsbScan;1a2b&0c3d", "linuxUsbScan M7", how::Text},
        {"linuxUsbScan;linuxUsbScan;1a2b&0e4f", "linuxUsbScan ", how::Text},
        {"linuxUsbScan;linuxUsbScan;1a2b&0a0b", "linuxUsbScan ", how::Text},
        {"linuxUsbScan;linuxUsbScan;1a2b&ffff", "linuxUsbScan ", how::Text},
        {"scan-winUsb;Quelmar;\\\\?\\usb#vid_2e8a&pid_7702#k", "Quelmar W1", how::Text},
        {"linuxUsb;linuxUsbScan;/dev/usb/lp0", "", how::UnknownKind},
        // Missing fields or address pieces read as empty, and are reported.
        {"net", " ", how::Malformed},
        {"linuxUsbScan;linuxUsbScan", "linuxUsbScan ", how::Malformed},
        {"linuxUsbScan;linuxUsbScan;1a2b0c3d", "linuxUsbScan ", how::Malformed},
        {"scan-winUsb;Quelmar;\\\\?\\usb", "Quelmar ", how::Malformed},
        {"linuxUsb;x", "", how::Malformed},
        {"", "", how::Malformed},
    };
    for (const auto &c : cases) {
        how outcome = how::Text;
        EXPECT_EQ(deviceInfoText::displayText(QString::fromLatin1(c.record), models, &outcome),
                  QString::fromLatin1(c.shown))
            << c.record;
        EXPECT_EQ(outcome, c.outcome) << c.record;
    }
}

TEST(DeviceDisplayText, LaterRepeatsAreDroppedInOrder)
{
    QVector<QString> records{"net;A.M1.a;127.0.0.2", "net;A.M2.b;127.0.0.2", "net;A.M1.a;127.0.0.2",
                             "linuxUsbScan;linuxUsbScan;1a2b&0c3d", "net;A.M2.b;127.0.0.2"};
    deviceInfoText::dropRepeats(records);
    EXPECT_EQ(records, (QVector<QString>{"net;A.M1.a;127.0.0.2", "net;A.M2.b;127.0.0.2",
                                         "linuxUsbScan;linuxUsbScan;1a2b&0c3d"}));
}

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
        EXPECT_EQ(ipv4Text::normalised(QString::fromLatin1(c.typed)), QString::fromLatin1(c.read)) << c.typed;
}
