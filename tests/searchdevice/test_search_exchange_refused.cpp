// A target outside 127.0.0.0/8 refuses the whole test switch: nothing is
// sent, not even to the loopback targets beside it, and nothing falls back
// to the broadcast addresses.
#include "searchTestSupport.h"

#include "common/wekcommon.h"
#include "searchDevice/deviceDiscovery.h"
#include "searchDevice/discoveryTargets.h"
#include "simdiscovery.h"

#include <gtest/gtest.h>

TEST(SearchExchangeRefused, TargetOutsideLoopbackSendsNothing)
{
    kivsim::SimDiscovery responder;
    ASSERT_TRUE(responder.start());
    qputenv("KIV_TEST_DISCOVERY_TARGETS", QStringLiteral("127.0.0.1:%1,10.1.2.3:9").arg(responder.port()).toUtf8());

    bool isSet = false;
    EXPECT_TRUE(discoveryTargets::testOverride(&isSet).isEmpty());
    EXPECT_TRUE(isSet);
    EXPECT_TRUE(discoveryTargets::destinations("broadcast").isEmpty());

    deviceDiscovery discovery(discoveryOwner::DeviceList, nullptr);
    QVector<QString> found;
    discovery.setProbeTexts({QStringLiteral("who")});
    discovery.setLists(&found, nullptr);
    discovery.start();
    wekCommon::kivSleepMs(300);
    EXPECT_FALSE(responder.waitForProbes(1, 200));
    EXPECT_TRUE(found.isEmpty());
}
