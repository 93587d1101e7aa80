#pragma once
// A house-ad screen world: the house-ad test world (writable directory,
// development server recording reports, host recorder) plus a running scene on
// the fixed-step director, the shipped resources and the writable directory on
// the search paths, a silent audio backend, and the four sample creatives of
// tools/assets/creatives installed in the writable directory as downloads
// leave them. The catalogue names them in the order Gems, Farm, Space, Words
// (ad ids 101 to 104).

#include "app/GameApp.h"
#include "app/AudioCtrl.h"
#include "engine/audio/Audio.h"
#include "engine/base/Director.h"
#include "engine/net/Zip.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/ScrollView.h"
#include "promo/LoadccbInstance.h"
#include "promo/PromoFixture.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>

namespace test {

inline std::string houseAdResourcesDir() {
    const char* env = std::getenv("GAME_RESOURCES_DIR");
    return env && *env ? env : GAME_SOURCE_DIR "/Resources";
}
inline std::string sampleCreativesDir() { return GAME_SOURCE_DIR "/tools/assets/creatives"; }

class HouseAdFixture : public PromoFixture {
protected:
    static inline const std::vector<std::string> kNames{"Gems", "Farm", "Space", "Words"};

    void SetUp() override {
        PromoFixture::SetUp();
        if (!std::filesystem::exists(houseAdResourcesDir() + "/VuRes/overvuIncon.png"))
            GTEST_SKIP() << "no shipped resources at " << houseAdResourcesDir();
        eng::Audio::setBackend(std::make_unique<eng::SilentAudioBackend>());
        savedMusicOn_ = AudioCtrl::isMusicOn;
        AudioCtrl::isMusicOn = true;
        AudioCtrl::musicId = eng::kInvalidAudioId;
        const std::string root = houseAdResourcesDir();
        std::vector<std::string> paths = GameApp::resourceSearchPaths(root);
        paths.push_back(writable.path());
        eng::Files::instance().setSearchPaths(paths);
        // Installed as downloads are: creative i in "<writable>/creatives/<i>/".
        for (size_t i = 0; i < kNames.size(); ++i) {
            const eng::UnzipResult r = eng::unzipToDirectory(sampleCreativesDir() + "/" + kNames[i] + ".zip",
                                                             inCreatives(std::to_string(i) + "/"));
            ASSERT_TRUE(r.ok) << kNames[i] << ": " << r.error;
        }
        InterInstance* ads = inter();
        for (size_t i = 0; i < kNames.size(); ++i) {
            ads->creativeUrls.push_back(base + "vu/creatives/" + kNames[i] + ".zip");
            ads->checkValues.push_back("");
            ads->creativeNames.push_back(kNames[i]);
            ads->adIds.push_back(std::to_string(101 + i));
        }
        host.record(game::kAppActivityClass, "jumpGp", "(Ljava/lang/String;)V");
        host.record(game::kLocalInfoUtilClass, "getRandomUdidAndPackName", "()V");
        LoadccbInstance::release();
        scene_ = eng::Scene::create();
        eng::Director::instance()->runWithScene(scene_);
    }
    void TearDown() override {
        eng::TextureCache::instance().waitForLoader();
        eng::Director::release();
        eng::MainThreadQueue::instance().drain();
        LoadccbInstance::release();
        eng::SpriteFrameCache::reset();
        eng::TextureCache::reset();
        eng::ShaderCache::reset();
        eng::AutoreleasePool::instance().drain();
        eng::Files::instance().setSearchPaths({});
        eng::Audio::setBackend(nullptr);
        AudioCtrl::isMusicOn = savedMusicOn_;
        AudioCtrl::musicId = eng::kInvalidAudioId;
        AudioCtrl::musicName.clear();
        PromoFixture::TearDown();
    }

    void advance(double s) { eng::Director::instance()->advance(s); }
    // A file of creative `index`'s folder (the folder is made when missing).
    std::string inCreative(size_t index, const std::string& file) const {
        eng::Files::createDirectories(inCreatives(std::to_string(index)));
        return inCreatives(std::to_string(index) + "/" + file);
    }
    eng::Node* shown() const { return scene_->getChildByName("vuInter"); }

    // A touch from `from` to `to` (design points); id 1.
    static void touch(eng::Vec2 from, eng::Vec2 to) {
        auto* d = eng::Director::instance()->getEventDispatcher();
        d->dispatchTouch(eng::TouchPhase::Began, 1, from);
        if (!(from == to)) d->dispatchTouch(eng::TouchPhase::Moved, 1, to);
        d->dispatchTouch(eng::TouchPhase::Ended, 1, to);
    }
    static void tap(eng::Vec2 at) { touch(at, at); }
    static eng::Vec2 centreOf(const eng::Node* n) {
        const eng::Size& s = n->getContentSize();
        return n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }

    // The icon row on `parent` and the touch area of the first icon of the
    // frame named `t` (nullptr when absent).
    static eng::ScrollView* row(eng::Node* parent) {
        return parent ? parent->getChildByName<eng::ScrollView>("myScorll") : nullptr;
    }
    static eng::Node* iconButton(eng::Node* parent, const std::string& t) {
        eng::ScrollView* r = row(parent);
        eng::Node* frame = r ? r->getChildByName(t) : nullptr;
        if (!frame || frame->getChildren().empty()) return nullptr;
        eng::Node* icon = frame->getChildren().front()->getChildByName(t);
        return icon ? icon->getChildByName("btnSp") : nullptr;
    }

    // Actions of the reports the server recorded, in order.
    std::vector<std::string> reportedActions() const {
        std::vector<std::string> out;
        bool ok = false;
        const std::string text = eng::Files::instance().readText(server->reportsFile(), &ok);
        size_t pos = 0;
        while (ok && pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            rapidjson::Document doc;
            doc.Parse(text.c_str() + pos, end - pos);
            pos = end + 1;
            if (!doc.IsObject()) continue;
            std::string entry;
            for (const char* key : {"action", "ad_id", "ad_palace_id"})
                if (doc.HasMember(key) && doc[key].IsString())
                    entry += std::string(entry.empty() ? "" : " ") + doc[key].GetString();
            out.push_back(entry);
        }
        // Reports travel as separate requests, so the server may log them in
        // either order: compare them as a set.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Store links handed to the host.
    std::vector<std::string> storeLinks() const {
        std::vector<std::string> out;
        for (const auto& c : host.received)
            if (c.method == "jumpGp") out.push_back(str(c.args.at(0)));
        return out;
    }
    std::vector<eng::AudioCall> audio() const {
        auto* s = eng::Audio::silent();
        return s ? s->calls : std::vector<eng::AudioCall>{};
    }

    eng::Scene* scene_ = nullptr;
    bool savedMusicOn_ = false;
};

} // namespace test
