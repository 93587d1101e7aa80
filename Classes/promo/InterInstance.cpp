#include "promo/InterInstance.h"

#include "app/PlatformBridge.h"
#include "engine/actions/Actions.h"
#include "engine/base/BuildConfig.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/net/Http.h"
#include "engine/scene/Node.h"
#include "levels/GameState.h"
#include "promo/CreativeFiles.h"

#include <cstdio>
#include <memory>

namespace {

InterInstance* g_inter = nullptr;

constexpr const char* kLogFile = "Classes/InterInstance";

// Seconds since the first launch ("firstUp", decimal text; unreadable = 0).
int64_t lifeTimeSeconds() {
    const int64_t firstUp = promo::parseDecimal(eng::Settings::instance().getString("firstUp", ""));
    return eng::Clock::nowSeconds() - firstUp;
}

} // namespace

InterInstance* InterInstance::getInstance() {
    if (!g_inter) g_inter = new InterInstance();
    return g_inter;
}

void InterInstance::clearInstance() {
    if (!g_inter) return;
    InterInstance* inter = g_inter;
    g_inter = nullptr;
    inter->eng::Object::release();
}

InterInstance::~InterInstance() {
    if (requests_.empty()) return;
    for (uint64_t id : requests_) eng::HttpClient::instance().cancel(id);
}

bool InterInstance::houseAdsOn() const { return GameState::instance()->houseAdsEnabled; }

void InterInstance::initadMap(const std::string& name) {
    if (!houseAdsOn()) return;
    getLocalInfo();

    const eng::Size win = eng::Director::instance()->getWinSize();
    char size[128];
    std::snprintf(size, sizeof size, "(%f,%f)", win.width, win.height);
    screenSize = size;
    const std::string lifeTime = std::to_string(lifeTimeSeconds());

    // The host's answers to getLocalInfo arrive in the meantime; the request
    // carries whatever has been stored when it goes out.
    eng::Weak<InterInstance> self(this);
    auto request = [self, name, lifeTime]() {
        InterInstance* inter = self.get();
        if (!inter) return;
        getPackNameFromHttp(name.c_str(), inter->screenSize.c_str(), inter->country.c_str(),
                            inter->language.c_str(), inter->advertisingId.c_str(),
                            inter->userId.c_str(), lifeTime.c_str(), "0");
    };
    eng::Scene* scene = eng::Director::instance()->getRunningScene();
    if (!ENG_CHECK(scene != nullptr, kLogFile, "initadMap")) return;
    scene->runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.0f), eng::CallFunc::create(request)}));
}

void InterInstance::receiveCatalogue(const std::vector<std::string>& urls,
                                     const std::vector<std::string>& checks,
                                     const std::vector<std::string>& names,
                                     const std::vector<std::string>& ids, int backSeconds,
                                     int chance, int protect) {
    minBackSeconds = backSeconds;
    showChance = chance;
    protectCount = protect;

    eng::Settings& settings = eng::Settings::instance();
    if (!settings.getBool("newInterProtect", false)) {
        settings.setBool("newInterProtect", true);
        settings.setInt("newInterProtectNum", protect);
    }

    creativeUrls.insert(creativeUrls.end(), urls.begin(), urls.end());
    checkValues.insert(checkValues.end(), checks.begin(), checks.end());
    creativeNames.insert(creativeNames.end(), names.begin(), names.end());
    // Ad ids only for the names of this delivery that have one.
    for (size_t i = 0; i < names.size() && i < ids.size(); ++i) adIds.push_back(ids[i]);

    for (size_t i = 0; i < creativeNames.size(); ++i) downLoadRes(static_cast<int>(i));
}

void InterInstance::trackRequest(uint64_t id) {
    if (id != 0) requests_.insert(id);
}

void InterInstance::downLoadRes(int index) {
    if (!houseAdsOn()) return;
    if (!ENG_CHECK(index >= 0 && static_cast<size_t>(index) < creativeUrls.size(), kLogFile,
                   "downLoadRes"))
        return;

    eng::Weak<InterInstance> self(this);
    auto id = std::make_shared<uint64_t>(0);
    eng::HttpRequest req;
    req.method = eng::HttpMethod::Get;
    req.url = creativeUrls[static_cast<size_t>(index)];
    req.tag = "vuRes" + std::to_string(index);
    req.onDone = [self, id, index](const eng::HttpResponse& reply) {
        InterInstance* inter = self.get();
        if (!inter) return;
        inter->requests_.erase(*id);
        inter->onCreative(index, reply);
    };
    *id = eng::HttpClient::instance().send(std::move(req));
    trackRequest(*id);
}

void InterInstance::onCreative(int index, const eng::HttpResponse& reply) {
    if (!reply.ok || reply.status != 200) return;
    const size_t i = static_cast<size_t>(index);
    if (!ENG_CHECK(i < checkValues.size(), kLogFile, "downLoadRes")) return;

    const std::string& dir = eng::Files::instance().writablePath();
    const std::string archive = dir + std::to_string(index) + ".zip";
    if (!eng::Files::writeFileAtomic(archive, reply.body)) {
        eng::logError("house ad %d: cannot write %s", index, archive.c_str());
        return;
    }
    const bool complete = getZipIsComplete(archive.c_str(), checkValues[i].c_str());
    const bool unpacked = complete && unpackCreative(index, archive);
    eng::Files::removeFile(archive);
    if (!unpacked) return;

    readyList.push_back(std::to_string(index));
    if (readyList.size() == 4) houseAdsReady = true;
}

bool InterInstance::unpackCreative(int index, const std::string& archive) {
    const std::string& dir = eng::Files::instance().writablePath();
    std::string error;
    if (!promo::unpackCreativeArchive(archive, dir, index, &error)) {
        if (!error.empty()) eng::logError("house ad %d: %s", index, error.c_str());
        return false;
    }
    return true;
}

bool InterInstance::isWritableExist(const std::string& fileName) const {
    if (!promo::isPlainFileName(fileName)) return false;
    return eng::Files::isFile(eng::Files::instance().writablePath() + fileName);
}

std::string InterInstance::reportBody(const std::string& action) const {
    // Every value is form-encoded, so text from the host cannot add fields.
    return eng::HttpClient::formEncode({
        {"country", country},
        {"lang", language},
        {"google_id", advertisingId},
        {"user_id", userId},
        {"ad_id", std::to_string(currentAdId)},
        {"ad_palace_id", placeName},
        {"life_time", std::to_string(lifeTimeSeconds())},
        {"level", "0"},
        {"action", action},
        {"sign", deviceId},
        {"pkg_name", packageName},
    });
}

void InterInstance::upToServer(const std::string& action) {
    if (action == "show") getUdid();
    const std::string body = reportBody(action);

    eng::Weak<InterInstance> self(this);
    auto id = std::make_shared<uint64_t>(0);
    *id = eng::HttpClient::instance().post(
        eng::buildSetting("GAME_REPORT_URL") + "index.php/adAction", body, "adAction",
        [self, id](const eng::HttpResponse&) {
            // The endpoint's answer carries nothing the game uses.
            if (InterInstance* inter = self.get()) inter->requests_.erase(*id);
        });
    trackRequest(*id);
}

void InterInstance::showInRotation(const std::string& place, int& counter) {
    placeName = place;
    doshowInter(counter);
    counter += 1;
    if (counter >= static_cast<int>(readyList.size())) counter = 0;
}
