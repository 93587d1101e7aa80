// The application's launch-time outside data: the remote switch file reply
// (Classes/app/LoadingLayer) and the house-ad catalogue reply as the desktop
// host reads it before handing it to the game (host/desktop/HostServices).

#include "FuzzDrivers.h"
#include "FuzzWorld.h"

#include "HostServices.h"
#include "app/LoadingLayer.h"
#include "engine/base/Object.h"
#include "engine/net/Http.h"
#include "engine/platform/JavaBridge.h"
#include "levels/GameState.h"
#include "promo/InterInstance.h"

namespace fuzz {

// The switch file: "levelad_pop" stays 8 unless a good reply carries an
// integer for it.
void switchFileDriver(const uint8_t* data, size_t size) {
    World& w = world();
    w.resetSettings();
    eng::Settings& s = eng::Settings::instance();
    s.setInt("levelad_pop", 8);
    eng::HttpResponse reply;
    reply.ok = true;
    reply.status = 200;
    reply.body.assign(reinterpret_cast<const char*>(data), size);
    LoadingLayer::applySwitchReply(reply);
    if (reply.body.find("levelad_pop") == std::string::npos)
        FUZZ_EXPECT(s.getInt("levelad_pop", -1) == 8, "switchFile: the setting changed without the key");
    FUZZ_EXPECT(s.has("levelad_pop"), "switchFile: the setting was lost");
    // A failed transfer or an error status leaves the setting alone.
    const int before = s.getInt("levelad_pop", -1);
    reply.status = 404;
    LoadingLayer::applySwitchReply(reply);
    reply.status = 200;
    reply.ok = false;
    LoadingLayer::applySwitchReply(reply);
    FUZZ_EXPECT(s.getInt("levelad_pop", -1) == before, "switchFile: a failed reply changed the setting");
    eng::JavaBridge::registry()->calls.clear();
}

std::vector<std::string> switchFileSeeds() {
    return {"{\"levelad_pop\": 8}", "{\"levelad_pop\": 3, \"other\": [1, 2, {\"x\": null}]}", "{\"levelad_pop\": \"5\"}"};
}

// The catalogue reply: the lists reach the game's catalogue as delivered
// (house-ad downloads are off, so nothing is fetched from the URLs).
void hostCatalogueDriver(const uint8_t* data, size_t size) {
    World& w = world();
    w.resetSettings();
    InterInstance::clearInstance();
    GameState::release();
    GameState::instance()->houseAdsEnabled = false;
    const bool delivered =
        desktop::HostServices::deliverCatalogue(std::string(reinterpret_cast<const char*>(data), size));
    InterInstance* inter = InterInstance::getInstance();
    if (!delivered)
        FUZZ_EXPECT(inter->creativeNames.empty() && inter->creativeUrls.empty(),
                    "hostCatalogue: a refused reply reached the catalogue");
    FUZZ_EXPECT(inter->adIds.size() <= inter->creativeNames.size(), "hostCatalogue: more ad ids than names");
    FUZZ_EXPECT(inter->pendingRequests() == 0, "hostCatalogue: a download started with house ads off");
    InterInstance::clearInstance();
    GameState::release();
    eng::JavaBridge::registry()->calls.clear();
}

std::vector<std::string> hostCatalogueSeeds() {
    return {R"({"urls":["http://127.0.0.1:1/vu/creatives/Space.zip","http://127.0.0.1:1/vu/creatives/Farm.zip"],)"
            R"("checks":["ab12","cd34"],"names":["Space","Farm"],"ids":["101",102],)"
            R"("minBackSeconds":300,"chance":50,"protect":10})",
            R"({"urls":[],"checks":[],"names":["a"],"ids":[],"chance":100})"};
}

} // namespace fuzz
