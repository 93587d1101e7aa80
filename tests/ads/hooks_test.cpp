// The host's ad callbacks reach analytics with the hooks as shipped.

#include "ads/AdBridgeJni.h"
#include "ads/AdHooks.h"
#include "analytics/UserBehaviorCollect.h"
#include "app/HostClasses.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"

#include <gtest/gtest.h>

#include "support/HostRecorder.h"
#include "support/TempDir.h"

namespace {

class ShippedHooks : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Files::instance().setWritablePath(dir.path());
        // The writable path already points at this test's temporary directory when the singletons
        // are dropped, so neither counters nor paths from an earlier test carry over.
        eng::Settings::release();
        UserBehaviorCollect::release();
        AdHooks::installDefaults();
        host.record(game::kFireBaseLoggerUtilsClass, "loggerStringEvent",
                    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    }
    void TearDown() override {
        // Runs before the members are destroyed, so hooks and singletons go while the directory
        // and the recorder still exist.
        AdHooks::clear();
        UserBehaviorCollect::release();
        eng::Settings::release();
    }
    int eventsNamed(const std::string& name) const {
        int n = 0;
        // The event name is the first of the three strings; each match adds 1.
        for (const auto& c : host.received) n += test::str(c.args.at(0)) == name;
        return n;
    }
    test::TempDir dir;
    test::HostRecorder host;
};

TEST_F(ShippedHooks, TenthInterstitialAndBannerClickAreReportedOnce) {
    // Starting at 9 makes the next show the tenth; the one after counts 11 and must not report
    // Interstitial_10 again.
    eng::Settings::instance().setInt("Vu_InterNum", 9);
    AdBridgeJni_nativeshowInterSuccess();
    EXPECT_EQ(eng::Settings::instance().getInt("Vu_InterNum"), 10);
    AdBridgeJni_nativeshowInterSuccess();
    EXPECT_EQ(eventsNamed("Interstitial_10"), 1);

    eng::Settings::instance().setInt("Vu_BannerClickNum", 9);
    AdBridgeJni_nativeBannerClick();
    AdBridgeJni_nativeBannerClick();
    EXPECT_EQ(eng::Settings::instance().getInt("Vu_BannerClickNum"), 11);
    // Covers both halves: Interstitial_10 is one event, leaving exactly one for the other three
    // calls.
    EXPECT_EQ(host.received.size(), 2u);
}

} // namespace
