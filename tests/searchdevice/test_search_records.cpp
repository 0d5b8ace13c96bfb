// The device-info texts the searches write and read, the acceptance filter of
// a reply, and the discovery target switch's syntax.
#include "searchDevice/deviceDiscovery.h"
#include "searchDevice/deviceInfoText.h"
#include "searchDevice/discoveryTargets.h"

#include <gtest/gtest.h>

#include <QNetworkInterface>

// Every record has three fields separated by semicolons: type, name and address. A remembered
// model gets the maker prefix and an "xxx" suffix. A model that already has the prefix is not
// prefixed twice. A manual address always gets the same fixed name.
TEST(SearchRecords, EveryFormOfDeviceInfoText)
{
    namespace d = deviceInfoText;
    const struct
    {
        QString made;
        const char *expected;
    } cases[] = {
        {d::netRecord("Quelmar.M1.A1", "127.0.0.2"), "net;Quelmar.M1.A1;127.0.0.2"},
        {d::rememberedRecord("M1", "10.0.0.5"), "net;Quelmar.M1.xxx;10.0.0.5"},
        // The controller may have stored a name that already has the maker.
        {d::rememberedRecord("Quelmar.M1", "10.0.0.5"), "net;Quelmar.M1.xxx;10.0.0.5"},
        {d::manualRecord("10.0.0.7"), "net;XXX.BZQ-XXX.XXX;10.0.0.7"},
        {d::libusbRecord("1a2b&0c3d"), "linuxUsbScan;linuxUsbScan;1a2b&0c3d"},
        {d::printerNodeRecord("/dev/usb/lp1"), "linuxUsb;linuxUsbScan;/dev/usb/lp1"},
        {d::winUsbRecord("scan-winUsbHandle-usb", "\\\\?\\usb#x"), "scan-winUsb;scan-winUsbHandle-usb;\\\\?\\usb#x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.made, QString::fromLatin1(c.expected));
}

TEST(SearchRecords, ReadersOfNamesAndEntries)
{
    namespace d = deviceInfoText;
    // The model is everything between the first and last dots, so "a.b.c.d" gives "b.c". The
    // suffix is what follows the last dot. The second field is the text between the first two
    // dots. A name without dots gives itself as model and suffix and an empty second field.
    // "Acme." gives empty text for all three.
    const struct
    {
        const char *name;
        const char *model;
        const char *suffix;
        const char *second;
    } names[] = {
        {"Quelmar.M1.A1", "M1", "A1", "M1"},
        {"a.b.c.d", "b.c", "d", "b"},
        {"Maker.M2", "M2", "M2", "M2"},
        {"plain", "plain", "plain", ""},
        {"Acme.", "", "", ""},
    };
    for (const auto &n : names) {
        EXPECT_EQ(d::modelOfName(n.name), QString::fromLatin1(n.model)) << n.name;
        EXPECT_EQ(d::suffixOfName(n.name), QString::fromLatin1(n.suffix)) << n.name;
        EXPECT_EQ(d::secondDotField(n.name), QString::fromLatin1(n.second)) << n.name;
    }
    EXPECT_TRUE(d::isManualModel("BZQ-XXX"));
    EXPECT_FALSE(d::isManualModel(""));
    EXPECT_EQ(d::field("net;;1.2.3.4", 2), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(d::field("net", 2), QString());

    QString model, address;
    // An entry needs at least a model and an address separated by '&'. Anything after the second
    // field is dropped. Text with no '&' is refused.
    EXPECT_TRUE(d::splitRememberedEntry("M1&10.0.0.5&extra", &model, &address));
    EXPECT_EQ(model + "|" + address, QStringLiteral("M1|10.0.0.5"));
    EXPECT_FALSE(d::splitRememberedEntry("bad", &model, &address));
    EXPECT_EQ(d::rememberedEntry("M1", "10.0.0.5"), QStringLiteral("M1&10.0.0.5"));
}

TEST(SearchRecords, AcceptanceFilter)
{
    const struct
    {
        const char *reply;
        const char *known;
        bool showAll;
        bool accepted;
    } cases[] = {
        {"Quelmar.M1.A1", "Quelmar.M1.A1%", false, true}, // whole reply known
        {"Acme.M1.x", "Quelmar.M1%", false, true},        // model known
        {"Acme.Z9.x", "Quelmar.M1%", false, false},
        {"Acme.Z9.x", "Quelmar.M1%", true, true},  // show all
        {"acme.xJt.y", "", false, true},           // "JT" in any case
        {"x.quelmar.y", "", false, true},          // the maker in any case
        {"Acme.", "", false, true},                // an empty model is in every text
        {"acme.m1.x", "Quelmar.M1%", false, false}, // names are compared case-sensitively
    };
    for (const auto &c : cases) {
        const QString reply = QString::fromLatin1(c.reply);
        // The model passed in is the second dot field of the reply. For "Acme.M1.x" that is "M1",
        // which appears inside "Quelmar.M1%", so the reply is accepted. An empty model, as in
        // "Acme.", is contained in any text, so it is always accepted.
        EXPECT_EQ(deviceDiscovery::acceptReply(reply, reply.section('.', 1, 1), c.known, c.showAll), c.accepted)
            << c.reply << " / " << c.known;
    }
}

TEST(SearchRecords, OnlyASendersIpv4AddressNamesTheDevice)
{
    const struct
    {
        const char *sender;
        const char *address;
    } cases[] = {
        {"127.0.0.2", "127.0.0.2"},
        {"::ffff:127.0.0.3", "127.0.0.3"}, // an IPv4 sender on a dual-stack socket
        {"::1", ""},
        {"fe80::1", ""},
        {"0.0.0.0", ""},
        {"::ffff:0.0.0.0", ""},
    };
    // An IPv4 address mapped into IPv6 is unwrapped. Pure IPv6 addresses, the unspecified address
    // in either form and a null address all give an empty string.
    for (const auto &c : cases)
        EXPECT_EQ(deviceDiscovery::senderIpv4(QHostAddress(QString::fromLatin1(c.sender))),
                  QString::fromLatin1(c.address))
            << c.sender;
    EXPECT_EQ(deviceDiscovery::senderIpv4(QHostAddress()), QString());
}

TEST(SearchRecords, DiscoveryTargetSwitch)
{
    const struct
    {
        const char *text;
        bool accepted;
        int targets;
    } cases[] = {
        {"127.0.0.1:9", true, 1},
        {"127.0.0.1:4000,127.9.8.7:4001", true, 2},
        {"10.0.0.1:9", false, 0},
        {"127.0.0.1:9,192.168.1.255:15999", false, 0},
        {"255.255.255.255:15999", false, 0},
        {"::1:9", false, 0},
        {"localhost:9", false, 0},
        {"127.0.0.1", false, 0},
        {"127.0.0.1:0", false, 0},
        {"127.0.0.1:70000", false, 0},
        {"", false, 0},
    };
    // Only loopback IPv4 addresses with a port from 1 to 65535 are accepted. One bad entry rejects
    // the whole text and leaves no targets. A reason is given exactly when the text is rejected.
    for (const auto &c : cases) {
        QVector<discoveryTarget> targets;
        QString reason;
        EXPECT_EQ(discoveryTargets::parse(c.text, &targets, &reason), c.accepted) << c.text;
        EXPECT_EQ(targets.size(), c.targets) << c.text;
        EXPECT_EQ(reason.isEmpty(), c.accepted) << c.text;
    }

    // A typed address is read as decimal, as everywhere else.
    QVector<discoveryTarget> targets;
    QString reason;
    ASSERT_TRUE(discoveryTargets::parse(QStringLiteral("127.000.000.010:9"), &targets, &reason));
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets.first().address.toString(), QStringLiteral("127.0.0.10"));
}

// The only place in this program that reads the switch: without it, the
// destinations are the limited broadcast address, then every interface's
// broadcast address (duplicates kept), all on port 15999. Nothing is sent.
TEST(SearchRecords, BroadcastDestinationsWithoutTheSwitch)
{
    // The variable is saved, unset for the call and then restored, so a switch set in the test's
    // environment cannot change the destinations.
    const QByteArray saved = qgetenv(discoveryTargets::kTargetsVariable);
    qunsetenv(discoveryTargets::kTargetsVariable);
    const QVector<discoveryTarget> targets = discoveryTargets::destinations("broadcast");
    qputenv(discoveryTargets::kTargetsVariable, saved);

    QStringList expected{QStringLiteral("255.255.255.255:15999")};
    // The expected list is built in the same interface order. QStringList equality checks order as
    // well as content.
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry &entry : iface.addressEntries())
            if (!entry.broadcast().isNull())
                expected << entry.broadcast().toString() + QStringLiteral(":15999");
    QStringList actual;
    for (const discoveryTarget &t : targets)
        actual << QStringLiteral("%1:%2").arg(t.address.toString()).arg(t.port);
    EXPECT_EQ(actual, expected);
}
