#pragma once
// The house-ad catalogue: what the host delivered (creative URLs, check
// values, creative names, ad ids), the identifiers the host reports, the
// creatives downloaded and unpacked in this process, and the show/click
// reports to the ad-action endpoint.
//
// Lifetime: a process-wide singleton from getInstance() until
// clearInstance(). HTTP replies and the delayed catalogue request are bound
// to the instance: clearInstance() cancels requests in flight, and a reply
// or delayed call that arrives later does nothing. Main thread only.
//
// Creatives are downloaded, checked by the host, unpacked and installed on
// the background worker, each into its own folder under
// "<writable>/creatives/" (promo/CreativeFiles.h); only layouts, pictures and
// sounds are written, and nothing else of the writable directory can be
// touched. An installed creative's folder joins the resource search paths, so
// its layouts find their pictures. The catalogue is bounded (kMaxCreatives
// entries, kMaxCatalogueBytes of text); what lies beyond is dropped with one
// log line.

#include "engine/base/Object.h"
#include "engine/math/Geometry.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace eng {
class Node;
struct HttpResponse;
}

class InterInstance : public eng::Object {
public:
    static InterInstance* getInstance();
    static void clearInstance();

    // Asks the host for its advertising id and local information, then, 1 s
    // later on the running scene, for the catalogue (name: "vuInter").
    void initadMap(const std::string& name);
    // Downloads, checks and unpacks creative `index`; on success its index
    // joins the ready list. Failures leave the creative unavailable.
    void downLoadRes(int index);
    // Whether a creative of the catalogue holds the file `fileName` (the
    // creatives' folders are the writable directory's only files from
    // outside). Names come from the catalogue and are untrusted: a name with
    // a path separator or a ".." component answers false.
    bool isWritableExist(const std::string& fileName) const;
    // The full path of `fileName` in creative `index`'s folder, "" when it
    // holds no such file or the name is not a plain file name.
    std::string creativeFile(int index, const std::string& fileName) const;
    // Reports "show" or "click" of the current house ad. A "show" first asks
    // the host for a fresh device id, which later reports carry.
    void upToServer(const std::string& action);
    // The form-encoded body of that report, with the values stored now.
    std::string reportBody(const std::string& action) const;

    // The catalogue as delivered by the host (nativebackToc): stores the
    // three integers, takes the protect count into "newInterProtectNum" on
    // the first delivery ever, appends the four lists and downloads every
    // creative of the catalogue (old and new entries).
    void receiveCatalogue(const std::vector<std::string>& urls,
                          const std::vector<std::string>& checks,
                          const std::vector<std::string>& names,
                          const std::vector<std::string>& ids, int backSeconds, int chance,
                          int protect);

    // Shows the house interstitial at the rotating index `counter`
    // (GameState::houseInterCounter) under the place name `place`, then moves
    // the counter on, back to 0 once it reaches the ready list's size. Used by
    // the return-to-foreground rule ("VuBackEnter") and by the ad layer's
    // fallback ("VuFailAdmob"); callers test houseAdsReady first.
    void showInRotation(const std::string& place, int& counter);

    // Presentation, built with the house-ad screens (InterPresentation.cpp).
    void doshowInter(int index);
    void addIconList(eng::Node* parent, const eng::Vec2& position);
    void addClipCCbi(eng::Node* frame, const std::string& indexText);

    // --- catalogue (parallel lists; entry i describes creative i) ----------
    std::vector<std::string> creativeUrls;
    std::vector<std::string> checkValues;
    std::vector<std::string> creativeNames;
    std::vector<std::string> adIds;
    // Decimal indexes of the creatives unpacked in this process, in
    // completion order.
    std::vector<std::string> readyList;

    int currentAdId = 0;          // ad id of the house interstitial shown last
    int minBackSeconds = 300;     // foreground rule: minimum absence
    int showChance = 50;          // foreground rule: percent
    int protectCount = 10;
    bool houseAdsReady = false;   // set when the fourth creative is unpacked
    bool iconTapsAllowed = true;

    // --- identifiers from the host (see PlatformBridge.h) -----------------
    std::string language, country, userId, advertisingId;
    std::string screenSize;       // "(%f,%f)", window width and height
    std::string deviceId;         // reported as "sign"
    std::string packageName;
    // Where the current house interstitial shows: "VuBackEnter",
    // "VuFailAdmob" or "VuOverBanner".
    std::string placeName;

    // What the reply of creative `index`'s download does (downLoadRes's
    // callback): a 200 reply is installed on the background worker and the
    // creative joins the ready list when that succeeds.
    void onCreative(int index, const eng::HttpResponse& reply);

    // Requests in flight (downloads and reports) and creatives being installed.
    size_t pendingRequests() const { return requests_.size() + installing_; }

    static constexpr size_t kMaxCreatives = 64;
    static constexpr size_t kMaxCatalogueBytes = 256u << 10;

private:
    InterInstance() = default;
    ~InterInstance() override;

    bool houseAdsOn() const;
    void trackRequest(uint64_t id);

    std::set<uint64_t> requests_;
    size_t installing_ = 0;
    size_t catalogueBytes_ = 0;
};
