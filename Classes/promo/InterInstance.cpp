/*
 * Fetches a catalogue of house ads, installs their files and reports ad actions to the server.
 * initadMap sends the catalogue request after a short delay; receiveCatalogue appends the
 * delivered lists and starts a download per name, and onCreative passes the bytes to a background
 * install that ends by adding the index to readyList. That index links a creative's url, check
 * value, name and folder, so the lists may grow but not be reordered. Callbacks hold the instance
 * weakly, as clearInstance may come while work is under way, and requests_ lets the destructor
 * cancel what is still in flight.
 */
#include "promo/InterInstance.h"

#include "app/PlatformBridge.h"
#include "engine/actions/Actions.h"
#include "engine/base/Background.h"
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

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

InterInstance* g_inter = nullptr;

constexpr const char* kLogFile = "Classes/InterInstance";

// Seconds since the first launch ("firstUp", decimal text; unreadable = 0).
int64_t lifeTimeSeconds() {
    const int64_t firstUp = promo::parseDecimal(eng::Settings::instance().getString("firstUp", ""));
    // With an unreadable firstUp this is the clock's full value rather than 0.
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
    // The global is cleared before the release, so code reached from the destructor is not handed
    // the dying instance.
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
    // Name and life time are fixed now; the device fields are read from the instance when the
    // request goes out, and nothing is sent if it is gone by then.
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
    // The stored protection number is written on the first delivery alone; later ones change
    // protectCount but not the setting.
    if (!settings.getBool("newInterProtect", false)) {
        settings.setBool("newInterProtect", true);
        settings.setInt("newInterProtectNum", protect);
    }

    // Entries are taken in order while the catalogue stays within its
    // bounds; a host delivering thousands would otherwise start thousands of
    // downloads.
    const size_t longest = std::max({urls.size(), checks.size(), names.size(), ids.size()});
    const size_t held = std::max({creativeUrls.size(), checkValues.size(), creativeNames.size(), adIds.size()});
    size_t take = 0;
    // Bytes are summed over the lists that reach this entry: with 3 urls and 2 names, entry 2
    // counts its url but no name. The first entry over a limit ends the intake, so no gap arises
    // among those taken.
    for (; take < longest && held + take < kMaxCreatives; ++take) {
        size_t bytes = 0;
        for (const auto* list : {&urls, &checks, &names, &ids})
            if (take < list->size()) bytes += (*list)[take].size();
        if (catalogueBytes_ + bytes > kMaxCatalogueBytes) break;
        catalogueBytes_ += bytes;
    }
    if (take < longest)
        eng::logError("house ads: catalogue over %zu entries or %zu bytes; %zu entries dropped", kMaxCreatives,
                      kMaxCatalogueBytes, longest - take);
    // Adds as many as the smallest of the three numbers: with take 5, 3 names and 5 ids, 3 ids are
    // added.
    auto append = [take](std::vector<std::string>& to, const std::vector<std::string>& from, size_t limit) {
        to.insert(to.end(), from.begin(), from.begin() + static_cast<std::ptrdiff_t>(std::min({take, limit, from.size()})));
    };
    append(creativeUrls, urls, take);
    append(checkValues, checks, take);
    append(creativeNames, names, take);
    // Ad ids only for the names of this delivery that have one.
    append(adIds, ids, names.size());

    // Goes by names: a name without a url stops at the range check in downLoadRes.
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
    // The callback is built before send returns the id, so both share this box. It relies on
    // onDone running after the id has been written.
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
    if (!reply.ok) return; // the HTTP client has logged why
    if (reply.status != 200) {
        eng::logError("house ad %d: reply %ld refused", index, reply.status);
        return;
    }
    const size_t i = static_cast<size_t>(index);
    // The lists can differ in length, so a url may have no check value; without one the archive is
    // not installed.
    if (!ENG_CHECK(i < checkValues.size(), kLogFile, "downLoadRes")) return;

    // Writing, checking and unpacking run on the worker; the result comes
    // back to this instance, if it still exists.
    const std::string root = promo::creativesRoot();
    const std::string check = checkValues[i];
    eng::Weak<InterInstance> self(this);
    ++installing_;
    // The job owns copies of the body, check value and root, as the reply and this instance may be
    // gone while it runs.
    eng::Background::run([root, index, check, body = reply.body, self]() -> eng::Background::Continuation {
        const promo::CreativeInstall r = promo::installCreative(root, index, body, [&check](const std::string& path) {
            return getZipIsComplete(path.c_str(), check.c_str());
        });
        return [self, index, r, root] {
            InterInstance* inter = self.get();
            if (!inter) return;
            // Matches the increment in onCreative on success and failure alike, hence its place
            // before the error return.
            --inter->installing_;
            if (!r.ok) {
                eng::logError("house ad %d: %s", index, r.error.c_str());
                return;
            }
            if (r.skipped > 0)
                eng::logError("house ad %d: %llu entries of other kinds left out", index,
                              static_cast<unsigned long long>(r.skipped));
            // Its layouts name their pictures and sounds without a folder.
            eng::Files::instance().addSearchPath(promo::creativeFolder(root, index));
            // Indices enter in the order the installs finish, so a position in readyList need not
            // equal the catalogue index stored there.
            inter->readyList.push_back(std::to_string(index));
            if (inter->readyList.size() == 4) inter->houseAdsReady = true;
        };
    });
}

bool InterInstance::isWritableExist(const std::string& fileName) const {
    for (size_t i = 0; i < creativeNames.size(); ++i)
        if (!creativeFile(static_cast<int>(i), fileName).empty()) return true;
    return false;
}

std::string InterInstance::creativeFile(int index, const std::string& fileName) const {
    // A name with a separator, or "..", gets the same empty answer as a missing file, so the
    // lookup stays inside the creative's folder.
    if (index < 0 || !promo::isPlainFileName(fileName)) return std::string();
    const std::string path = promo::creativeFolder(promo::creativesRoot(), index) + fileName;
    return eng::Files::isFile(path) ? path : std::string();
}

// currentAdId and placeName are read at the time of the call, so they must describe the reported
// ad before upToServer runs.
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
    // getUdid comes before the body is built, so whatever it has stored by then goes into this
    // report.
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

// The caller owns the counter, which is handed to doshowInter and then moves on. With 4 ready it
// runs 0, 1, 2, 3, 0; with none ready it goes to 1 and straight back to 0. placeName is set first
// so that a report sent during the showing carries this place.
void InterInstance::showInRotation(const std::string& place, int& counter) {
    placeName = place;
    doshowInter(counter);
    counter += 1;
    if (counter >= static_cast<int>(readyList.size())) counter = 0;
}
