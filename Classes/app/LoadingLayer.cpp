/*
 * Runs the loading scene: init() sends the network requests, queues the images and sounds, then
 * builds the splash. The load callbacks raise two counters; update() compares them with the list
 * lengths each frame and, once both match, unschedules itself and calls updateProgress(100). That
 * starts the ads the game state allows and schedules the change to the home scene. The switch
 * reply runs apart from this path and shares no state with the scene.
 */
#include "app/LoadingLayer.h"

#include "ads/AdUtils.h"
#include "analytics/AnalyticsEvents.h"
#include "analytics/UserBehaviorNative.h"
#include "app/GameApp.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/BuildConfig.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Settings.h"
#include "engine/layout/LayoutReader.h"
#include "engine/net/Http.h"
#include "engine/render/Texture.h"
#include "engine/scene/SpriteFrame.h"
#include "levels/GameState.h"
#include "levels/ScreenKit.h"
#include "levels/chooseScene.h"
#include "promo/InterInstance.h"
#include "promo/LoadccbInstance.h"

#include <rapidjson/document.h>

#include <cstdio>

namespace {

void event(const char* name) { UserBehaviorNative::FirebaseLogS(name, "", ""); }

} // namespace

// Entries count, not distinct names: "rotation" stands twice, so it is requested twice and two
// reports are expected for it, 54 in all.
std::vector<std::string> LoadingLayer::imageList() {
    std::vector<std::string> names = {"guangxiao1_", "shandian2_", "loading1", "rotation", "drop1_8",
                                      "drop3", "up3", "yellowTraffic", "rotation", "rockL",
                                      "rocketbaozha", "redTraffic", "redline", "pigPlay"};
    char buf[32];
    // i = 1 gives pigBroken1, drop1_1 and explosive0; i = 7 gives pigBroken7, drop1_7 and
    // explosive6. The loop ends at 7, so drop1_8 has its place in the list above.
    for (int i = 1; i <= 7; ++i) {
        std::snprintf(buf, sizeof buf, "pigBroken%d", i);
        names.push_back(buf);
        std::snprintf(buf, sizeof buf, "drop1_%d", i);
        names.push_back(buf);
        std::snprintf(buf, sizeof buf, "explosive%d", i - 1);
        names.push_back(buf);
    }
    for (const char* n : {"pigAction", "limBoom", "gift1", "gift2", "giftdrop", "giftright", "giftup",
                          "goldPlay", "f_trophy1", "fireworks", "drop25_1", "drop25_2", "drop25_3",
                          "drop25_4", "daodan", "daodanyanwu", "phonogragh", "yinfu", "images"})
        names.push_back(n);
    return names;
}

std::vector<std::string> LoadingLayer::soundList() {
    return {"duck", "fail", "pig", "tangguodianji", "shandiantexiao", "shandianxiaochu", "anjian",
            "mutouxiaochu", "zhujinbi", "duihao", "tielianhuangdong", "tielianduankai",
            "zhadanbaozha", "chenggong", "bingpolie", "liushengji1", "daojudaodanqifei",
            "daojuchuizi", "daojudaodandiaoluo", "daojutnt", "zhuanpanzhuandong", "zhuanpanhuode",
            "liushengjiRota"};
}

LoadingLayer* LoadingLayer::create() { return eng::createObject<LoadingLayer>(); }

bool LoadingLayer::init() {
    if (!eng::Scene::init()) return false;
    // The first frame follows this at once: the shared sheet and the
    // splash's pictures are decoded on the loader thread and appear as they
    // arrive.
    eng::TextureCache::DeferDecoding defer;
    scheduleUpdate();
    event("start_loading");
    // The stored flag is reported inverted: true sends "0", false or a missing entry sends "1".
    sdk1CallEvent("vol_state", "state", eng::Settings::instance().getBool("effect", false) ? "0" : "1");
    getJsonFromHttp();
    eng::SpriteFrameCache::instance().addSpriteFramesWithFile("images.plist");
    GameState::instance()->getLevelJsonFromSever();
    eng::Random::seedC(static_cast<unsigned>(eng::Clock::nowSeconds()));
    startLoads();
    initUI();
    return true;
}

void LoadingLayer::startLoads() {
    // Both lists must be filled before the first update(): with empty lists the counts would match
    // at 0 == 0 and the scene would finish with nothing loaded.
    imageNames = imageList();
    soundNames = soundList();

    event("start_imageloading");
    eng::TextureCache& textures = eng::TextureCache::instance();
    for (const std::string& name : imageNames) {
        // A failed load reports too (texture null); it still counts as done.
        textures.addImageAsync(name + ".png", [this](eng::Texture*) { textureImageLoaded(); }, this);
    }

    event("start_audioloading");
    // preload() gets no owner, unlike the image request above, so its callback holds a weak
    // reference and looks the layer up when it runs. The count rises whether ok is true or false,
    // so a missing sound file does not hold the scene back.
    eng::Weak<LoadingLayer> self(this);
    for (const std::string& name : soundNames) {
        eng::Audio::backend().preload(name + ".mp3", [self, name](bool ok) {
            eng::logInfo("%s preload %s", name.c_str(), ok ? "succeed" : "failed");
            if (LoadingLayer* layer = self.get()) layer->soundsLoaded += 1;
        });
    }
}

void LoadingLayer::getJsonFromHttp() {
    event("start_Jsonloading");
    // Stored before the request goes out, so a value from an earlier launch does not outlive a
    // failed reply: if 12 was saved last time and this request fails, 8 applies.
    eng::Settings::instance().setInt("levelad_pop", kDefaultLeveladPop);
    // The reply only writes a setting, so it needs no owner: it is applied
    // even when the loading screen is already gone.
    eng::HttpRequest req;
    req.method = eng::HttpMethod::Get;
    req.url = eng::buildSetting("GAME_SWITCH_BASE_URL") + kSwitchPath;
    req.tag = "getJs";
    // A file of a few switches; anything far larger is not ours, and is
    // parsed on the main thread.
    req.maxReplyBytes = kMaxSwitchBytes;
    req.onDone = applySwitchReply;
    eng::HttpClient::instance().send(std::move(req));
}

// Static because it may run after the scene is gone. Each refusal returns before the final
// setInt(), which leaves the default that getJsonFromHttp() stored.
void LoadingLayer::applySwitchReply(const eng::HttpResponse& reply) {
    event("end_Jsonloading");
    if (!reply.ok) return; // the HTTP client has logged why
    if (reply.status != 200) {
        eng::logError("switch file: reply %ld refused", reply.status);
        return;
    }
    rapidjson::Document doc;
    std::string error;
    if (!eng::parseJson(doc, reply.body, &error)) {
        eng::logError("switch file: not JSON (%s)", error.c_str());
        return;
    }
    // Stays null unless the root is an object with an integer member: {"levelad_pop": 12} stores
    // 12, while 12.5, "12" or an array as root keep the default. The pointer refers into doc, so
    // it is valid only as long as doc lives.
    const rapidjson::Value* pop = nullptr;
    if (doc.IsObject()) {
        auto it = doc.FindMember("levelad_pop");
        if (it != doc.MemberEnd() && it->value.IsInt()) pop = &it->value;
    }
    if (!pop) {
        eng::logError("switch file: no integer \"levelad_pop\"; %d stays", kDefaultLeveladPop);
        return;
    }
    eng::Settings::instance().setInt("levelad_pop", pop->GetInt());
}

void LoadingLayer::textureImageLoaded() { imagesLoaded += 1; }

void LoadingLayer::initUI() {
    eng::Node* root = eng::LayoutReader::createNode(kLayoutFile);
    if (!root) return; // the reader has logged it; the loads go on behind a blank screen
    splash_ = root;
    // With the anchor in the middle, layoutSplash() can place the splash by its centre and scale
    // it without shifting it off that point.
    root->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    addChild(root);
    layoutSplash();
    if (eng::ActionTimeline* timeline = eng::LayoutReader::createTimeline(kLayoutFile)) {
        timeline->setTag(eng::ActionTimeline::kActionTag);
        root->runAction(timeline);
        timeline->play("animation1", true);
    }
}

// Reads the safe area and g_scaleForContent afresh on each call, so initUI() and relayout() share
// it. Position and scale are set first, since the backdrops are children of the splash and are
// fitted under its transform.
void LoadingLayer::layoutSplash() {
    if (!splash_) return;
    splash_->setPosition(screenkit::safeCentre());
    splash_->setScale(g_scaleForContent);
    screenkit::coverBackdrops(splash_);
}

// Answers true even when the layout failed to load and there is no splash to move.
bool LoadingLayer::relayout() {
    layoutSplash();
    screenkit::refitHouseInter(this);
    return true;
}

// Both totals must match, so whichever kind of load finishes last, 54 images or 23 sounds,
// triggers the completion. Unscheduling comes before updateProgress(), so the end events are
// logged once.
void LoadingLayer::update(float dt) {
    if (imagesLoaded != static_cast<int>(imageNames.size()) || soundsLoaded != static_cast<int>(soundNames.size()))
        return;
    event("end_imageloading");
    event("end_audioloading");
    unscheduleUpdate();
    updateProgress(100);
}

// Values other than 100 do nothing, and finished keeps a second call from starting the ads and the
// hand-over again.
void LoadingLayer::updateProgress(int percent) {
    if (percent != 100 || finished) return;
    finished = true;
    GameState* gs = GameState::instance();
    if (gs->houseAdsEnabled) {
        LoadccbInstance::registerNodeLoaderLibrary();
        InterInstance::getInstance()->initadMap("vuInter");
    }
    if (gs->adsEnabled) {
        AdUtils::instance()->init();
        // The action runs on this scene, so its 1 s delay has to stay below kHandOverDelay (2 s);
        // otherwise the scene would be replaced before the preload is requested.
        runAction(eng::Sequence::create({eng::DelayTime::create(1.0f), eng::CallFunc::create([] {
            AdUtils::instance()->getInterstitialAdUtils()->preload("Inter");
        })}));
    }
    event("end_loading");
    eng::Audio::backend().uncacheAll();
    // The home scene is built when the timer fires, not when it is set, so it is laid out for the
    // screen size of that moment.
    scheduleOnce([](float) { eng::Director::instance()->replaceScene(chooseScene::create()); },
                 kHandOverDelay, "toHome");
}
