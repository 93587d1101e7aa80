/*
 * Answers the Java calls of the game inside the process. The constructor opens the log, loads the
 * identity and registers handlers by class, method and signature; from then on the bridge drives
 * everything. Analytics and device calls end in bounded in-memory lists and logs, identity
 * questions are answered through the main-thread queue, and a catalogue request goes out over HTTP
 * and comes back through deliverCatalogue(). Handlers and callbacks lean on this object, so the
 * shared alive_ flag and the destructor's order keep late answers from reaching it.
 */
#include "HostServices.h"

#include "app/HostClasses.h"
#include "app/PlatformBridge.h"
#include "engine/base/BuildConfig.h"
#include "engine/base/Clock.h"
#include "engine/base/Files.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/net/Http.h"
#include "engine/platform/JavaBridge.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace desktop {

namespace {

constexpr const char* kS = "Ljava/lang/String;";
constexpr size_t kKeptLines = 1000;
constexpr const char* kIdentityFile = "host_identity.txt";

// Builds a JNI signature of n String parameters: strings(2, "Z") gives
// "(Ljava/lang/String;Ljava/lang/String;)Z". The default return type is void.
std::string strings(int n, const char* ret = "V") {
    std::string sig = "(";
    for (int i = 0; i < n; ++i) sig += kS;
    return sig + ")" + ret;
}

// get_if gives null unless the argument holds that type, so one branch at most applies. Floats
// come out with six decimals, 0.5 as "0.500000", and a type not tested here becomes empty text.
std::string argText(const eng::JavaArg& a) {
    if (const auto* s = std::get_if<std::string>(&a)) return *s;
    if (const auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&a)) return std::to_string(*f);
    if (const auto* b = std::get_if<bool>(&a)) return *b ? "true" : "false";
    return "";
}

std::vector<std::string> argTexts(const eng::JavaArgs& args) {
    std::vector<std::string> out;
    for (const auto& a : args) out.push_back(argText(a));
    return out;
}

// The result can still be null where the assertion does not stop the program, so each register
// function tests it and then registers nothing.
eng::JavaBridgeRegistry* registry() {
    eng::JavaBridgeRegistry* reg = eng::JavaBridge::registry();
    ENG_ASSERT(reg != nullptr, "the desktop host runs on the in-process Java bridge");
    return reg;
}

std::string randomHex(std::mt19937_64& rng, int digits) {
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < digits; ++i) s += hex[rng() & 15u];
    return s;
}

// "en_US.UTF-8" -> ("en", "US"); anything else -> ("en", "US").
void localeFromEnvironment(std::string& language, std::string& country) {
    language = "en";
    country = "US";
    const char* lang = std::getenv("LC_ALL");
    // An LC_ALL that is set but empty counts as unset and LANG decides.
    if (!lang || !*lang) lang = std::getenv("LANG");
    if (!lang) return;
    std::string l(lang);
    // Without a dot, find() gives npos and substr() keeps the whole string.
    l = l.substr(0, l.find('.'));
    const size_t us = l.find('_');
    // The underscore must follow exactly two letters, with at least two characters after it.
    // "de_DE@euro" gives "de" and "DE", while "C" or "deu_DE" keeps the defaults.
    if (us == 2 && l.size() >= 5 && std::isalpha(static_cast<unsigned char>(l[0])) &&
        std::isalpha(static_cast<unsigned char>(l[1]))) {
        language = l.substr(0, 2);
        country = l.substr(3, 2);
    }
}

// Clears *ok on failure and never sets it to true, so a caller can pass one flag through several
// calls and test it once at the end.
std::vector<std::string> stringArray(const rapidjson::Value& obj, const char* key, bool* ok) {
    std::vector<std::string> out;
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd() || !it->value.IsArray()) {
        *ok = false;
        return out;
    }
    for (const auto& v : it->value.GetArray()) {
        // Every element yields one entry, so positions still match those of the other arrays:
        // ["a", 7, null] becomes "a", "7" and an empty string.
        if (v.IsString()) out.emplace_back(v.GetString(), v.GetStringLength());
        else if (v.IsInt64()) out.push_back(std::to_string(v.GetInt64()));
        else out.emplace_back();
    }
    return out;
}

int intMember(const rapidjson::Value& obj, const char* key, int def) {
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : def;
}

// The pointers borrow from v, which must outlive them and stay unchanged while they are in use.
std::vector<const char*> pointers(const std::vector<std::string>& v) {
    std::vector<const char*> p;
    for (const auto& s : v) p.push_back(s.c_str());
    return p;
}

} // namespace

// The identity is loaded before the handlers are registered, since the identity handlers answer
// from identity_. A log that cannot be opened is not fatal: log_ stays null and is tested before
// each use.
HostServices::HostServices(const std::string& writableDir, bool echo)
    : writable_(writableDir), logPath_(writableDir + "analytics.log"), echo_(echo),
      alive_(std::make_shared<bool>(true)) {
    log_ = std::fopen(logPath_.c_str(), "a");
    if (!log_) eng::logError("desktop host: cannot open %s; analytics go to stdout only", logPath_.c_str());
    identity_ = loadIdentity(writable_);
    registerAnalytics();
    registerDevice();
    registerIdentity();
    registerCatalogue();
}

HostServices::~HostServices() {
    *alive_ = false;
    // alive_ is already false here, so a reply callback that still runs returns before it changes
    // the list being walked.
    for (uint64_t id : catalogueRequests_) eng::HttpClient::cancelIfRunning(id);
    if (eng::JavaBridgeRegistry* reg = eng::JavaBridge::registry()) {
        // The handlers hold a plain `this`, so they have to leave the registry before the members
        // they use are destroyed.
        for (const char* cls : {game::kFireBaseLoggerUtilsClass, game::kAppsFlyerUtilClass,
                                game::kDataReportUtilClass, game::kAppActivityClass,
                                game::kLocalInfoUtilClass, game::kInitDataUtilClass})
            reg->unregisterClass(cls);
    }
    if (log_) std::fclose(log_);
}

// --- analytics ---------------------------------------------------------------

void HostServices::logEvent(const std::string& method, const std::vector<std::string>& args) {
    // One line: epoch seconds, Class.method, the arguments as a JSON array
    // (so any text the game sends stays on one line and can be read back).
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartArray();
    for (const auto& a : args) w.String(a.c_str(), static_cast<rapidjson::SizeType>(a.size()));
    w.EndArray();
    std::string line = std::to_string(eng::Clock::nowSeconds()) + " " + method + " " + buf.GetString();
    if (echo_) std::printf("analytics: %s\n", line.c_str());
    if (log_) {
        std::fprintf(log_, "%s\n", line.c_str());
        // Flushed after each event, so the file is up to date while the game runs and keeps its
        // lines if the process dies.
        std::fflush(log_);
    }
    lines_.push_back(std::move(line));
    // Past 1000 lines the oldest goes; the file keeps them all.
    if (lines_.size() > kKeptLines) lines_.erase(lines_.begin());
}

void HostServices::registerAnalytics() {
    eng::JavaBridgeRegistry* reg = registry();
    if (!reg) return;
    // Makes a handler that owns a copy of its log name, because the handler outlives this
    // function. The signatures registered with it return void, so false carries no answer.
    auto logTo = [this](std::string name) {
        return [this, name](const eng::JavaArgs& a) {
            logEvent(name, argTexts(a));
            return false;
        };
    };
    const std::string sss = strings(3);
    reg->registerMethod(game::kFireBaseLoggerUtilsClass, "loggerStringEvent", sss,
                        logTo("FireBaseLoggerUtils.loggerStringEvent"));
    reg->registerMethod(game::kFireBaseLoggerUtilsClass, "loggerIntEvent",
                        "(Ljava/lang/String;Ljava/lang/String;I)V", logTo("FireBaseLoggerUtils.loggerIntEvent"));
    reg->registerMethod(game::kAppsFlyerUtilClass, "appsFlyerEvent", strings(1), logTo("AppsFlyerUtil.appsFlyerEvent"));
    reg->registerMethod(game::kAppsFlyerUtilClass, "appsFlyerEventWithInt",
                        "(Ljava/lang/String;Ljava/lang/String;I)V", logTo("AppsFlyerUtil.appsFlyerEventWithInt"));
    // Method name and number of String parameters. The number shapes the signature, so it must
    // agree with the game's call: DataReport1 is registered with three strings.
    const std::pair<const char*, int> reports[] = {{"DataReport0", 1}, {"DataReport1", 3}, {"DataReport2", 5},
                                                   {"DataReport8", 17}};
    for (const auto& [method, n] : reports)
        reg->registerMethod(game::kDataReportUtilClass, method, strings(n),
                            logTo(std::string("DataReportUtil.") + method));
}

// --- device services -----------------------------------------------------------

void HostServices::logDevice(const std::string& line) {
    eng::logInfo("host: %s", line.c_str());
    deviceCalls_.push_back(line);
    if (deviceCalls_.size() > kKeptLines) deviceCalls_.erase(deviceCalls_.begin());
}

void HostServices::registerDevice() {
    eng::JavaBridgeRegistry* reg = registry();
    if (!reg) return;
    // These four share one shape, a single String and no result. They are only logged, and nothing
    // is opened on the desktop. The name is captured by value because the loop's variable is gone
    // when the call comes.
    for (const char* method : {"openUrl", "openEmail", "openShare", "jumpGp"}) {
        std::string name = std::string("AppActivity.") + method;
        reg->registerMethod(game::kAppActivityClass, method, strings(1), [this, name](const eng::JavaArgs& a) {
            logDevice(name + " " + (a.empty() ? std::string() : argText(a[0])));
            return false;
        });
    }
    reg->registerMethod(game::kAppActivityClass, "vibrate", "()V", [this](const eng::JavaArgs&) {
        logDevice("AppActivity.vibrate");
        return false;
    });
}

// --- identifiers ---------------------------------------------------------------

Identity HostServices::loadIdentity(const std::string& writableDir) {
    Identity id;
    // Language, country and package name are worked out on every load. Only the three ids come
    // from the file, so a changed locale takes effect without new ids.
    localeFromEnvironment(id.language, id.country);
    id.packageName = "org.blockpuzzle.app";
    const std::string path = writableDir + kIdentityFile;
    bool ok = false;
    const std::string text = eng::Files::instance().readText(path, &ok, 4096);
    if (ok) {
        // "device advertising user", one token each.
        std::string a, b, c;
        // Without a first space p2 becomes npos as well, so the single test below covers a missing
        // first or second separator.
        size_t p1 = text.find(' '), p2 = p1 == std::string::npos ? p1 : text.find(' ', p1 + 1);
        if (p2 != std::string::npos) {
            a = text.substr(0, p1);
            b = text.substr(p1 + 1, p2 - p1 - 1);
            c = text.substr(p2 + 1);
            while (!c.empty() && (c.back() == '\n' || c.back() == '\r')) c.pop_back();
        }
        // A file with a missing or empty token is not used in part: all three ids are made anew
        // and the file is written again.
        if (!a.empty() && !b.empty() && !c.empty()) {
            id.deviceId = a;
            id.advertisingId = b;
            id.userId = c;
            return id;
        }
    }
    std::mt19937_64 rng(std::random_device{}() ^ static_cast<uint64_t>(eng::Clock::nowMicros()));
    id.deviceId = randomHex(rng, 16);
    // The 32 digits are cut into groups of 8, 4, 4, 4 and 12, the usual UUID layout.
    std::string u = randomHex(rng, 32);
    id.advertisingId = u.substr(0, 8) + "-" + u.substr(8, 4) + "-" + u.substr(12, 4) + "-" + u.substr(16, 4) +
                       "-" + u.substr(20, 12);
    id.userId = "u" + randomHex(rng, 12);
    // A failed write is only logged; the new ids are still returned and serve this run.
    if (!eng::Files::writeFileAtomic(path, id.deviceId + " " + id.advertisingId + " " + id.userId + "\n"))
        eng::logError("desktop host: cannot store the device identity in %s", path.c_str());
    return id;
}

void HostServices::registerIdentity() {
    eng::JavaBridgeRegistry* reg = registry();
    if (!reg) return;
    // The answers come in a later frame, as a phone's main-looper handler
    // would deliver them, and only while the services exist.
    auto later = [this](std::function<void()> fn) {
        // The queued function holds the flag weakly and does not hold `this`. It runs fn only if
        // the flag still exists and is true, so an answer queued before destruction does nothing
        // afterwards.
        std::weak_ptr<bool> alive = alive_;
        eng::MainThreadQueue::instance().post([alive, fn] {
            auto a = alive.lock();
            if (a && *a) fn();
        });
    };
    reg->registerMethod(game::kLocalInfoUtilClass, "getRandomUdidAndPackName", "()V",
                        [this, later](const eng::JavaArgs&) {
                            // Copied out of the object, so the queued answer needs no member. The
                            // copy lives in the lambda, which keeps the C string valid during the
                            // callback.
                            const std::string id = identity_.deviceId;
                            later([id] { udidCallBack(id.c_str()); });
                            return false;
                        });
    reg->registerMethod(game::kLocalInfoUtilClass, "getGgId", "()V", [this, later](const eng::JavaArgs&) {
        const std::string id = identity_.advertisingId;
        later([id] { GgIdCallBack(id.c_str()); });
        return false;
    });
    reg->registerMethod(game::kLocalInfoUtilClass, "getlocalInfo", "()V", [this, later](const eng::JavaArgs&) {
        const Identity id = identity_;
        later([id] {
            placeInfoCallBack(id.language.c_str(), id.country.c_str(), id.userId.c_str(), id.packageName.c_str());
        });
        return false;
    });
}

// --- house-ad catalogue ----------------------------------------------------------

bool HostServices::deliverCatalogue(const std::string& json) {
    rapidjson::Document doc;
    if (!eng::parseJson(doc, json) || !doc.IsObject()) return false;
    bool ok = true;
    // All four arrays must be present, though they may be empty. One missing array rejects the
    // reply before anything reaches the game.
    const auto urls = stringArray(doc, "urls", &ok);
    const auto checks = stringArray(doc, "checks", &ok);
    const auto names = stringArray(doc, "names", &ok);
    const auto ids = stringArray(doc, "ids", &ok);
    if (!ok) return false;
    // These point into the four string vectors above, so both sets must stay in scope until
    // nativebackToc returns.
    const auto u = pointers(urls), c = pointers(checks), n = pointers(names), i = pointers(ids);
    // Each array goes with its own count, as nothing here requires equal lengths. The three
    // numbers fall back to 300, 50 and 10 when absent or not an int.
    nativebackToc(u.data(), int(u.size()), c.data(), int(c.size()), n.data(), int(n.size()), i.data(),
                  int(i.size()), intMember(doc, "minBackSeconds", 300), intMember(doc, "chance", 50),
                  intMember(doc, "protect", 10));
    return true;
}

void HostServices::requestCatalogue(const std::vector<std::string>& request) {
    // The request's eight strings go along as the query, as the maker's
    // service would take them; the development server ignores them.
    static const char* const keys[] = {"name", "screen", "country", "lang", "google_id", "user_id",
                                       "life_time", "level"};
    std::vector<std::pair<std::string, std::string>> fields;
    // Keys and values are paired by position. A shorter request leaves out the last keys, and
    // strings beyond the eighth are dropped.
    for (size_t i = 0; i < request.size() && i < std::size(keys); ++i) fields.emplace_back(keys[i], request[i]);
    std::weak_ptr<bool> alive = alive_;
    // The callback is created before get() returns the request's id. Sharing the number lets the
    // callback read the value that is assigned afterwards.
    auto id = std::make_shared<uint64_t>(0);
    *id = eng::HttpClient::instance().get(
        eng::buildSetting("GAME_SWITCH_BASE_URL") + "vu/catalogue.json?" + eng::HttpClient::formEncode(fields),
        "vuCatalogue",
        [this, alive, id](const eng::HttpResponse& reply) {
            auto a = alive.lock();
            if (!a || !*a) return;
            // Taken off the pending list before the reply is judged, so failed requests stop
            // counting as pending too.
            catalogueRequests_.erase(std::remove(catalogueRequests_.begin(), catalogueRequests_.end(), *id),
                                     catalogueRequests_.end());
            // No catalogue (no server, an error page, a broken body): no
            // answer, as when the maker's server cannot be reached.
            if (!reply.ok || reply.status != 200) return;
            if (!deliverCatalogue(reply.body)) eng::logError("desktop host: the house-ad catalogue is not readable");
        });
    // An id of 0 is not listed, so it is neither counted as pending nor cancelled later.
    if (*id != 0) catalogueRequests_.push_back(*id);
}

std::string HostServices::sha256File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx || !EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr)) {
        EVP_MD_CTX_free(ctx);
        return {};
    }
    char buf[64 * 1024];
    bool good = true;
    // The last read usually comes up short and ends the loop, but gcount() still tells how many
    // bytes arrived. A file of 100000 bytes is hashed as 65536 and then 34464. An empty file gives
    // the digest of no data, not an empty result.
    while (in) {
        in.read(buf, sizeof buf);
        if (in.gcount() > 0 && !EVP_DigestUpdate(ctx, buf, size_t(in.gcount()))) good = false;
    }
    // Reaching the end sets eof and fail, which is normal; bad means a real read error, and a
    // digest of part of the file must not be returned.
    if (in.bad()) good = false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (!EVP_DigestFinal_ex(ctx, digest, &len)) good = false;
    EVP_MD_CTX_free(ctx);
    if (!good) return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned k = 0; k < len; ++k) {
        // High half of the byte first: 0xa5 becomes "a5".
        out += hex[digest[k] >> 4];
        out += hex[digest[k] & 15];
    }
    return out;
}

void HostServices::registerCatalogue() {
    eng::JavaBridgeRegistry* reg = registry();
    if (!reg) return;
    // The log line shows only the first argument; the request carries all of them.
    reg->registerMethod(game::kInitDataUtilClass, "getFromhttp", strings(8), [this](const eng::JavaArgs& a) {
        logDevice("InitDataUtil.getFromhttp " + (a.empty() ? std::string() : argText(a[0])));
        requestCatalogue(argTexts(a));
        return false;
    });
    reg->registerMethod(game::kInitDataUtilClass, "getZipIsComplete", strings(2, "Z"), [](const eng::JavaArgs& a) {
        if (a.size() != 2) return false;
        std::string check = argText(a[1]);
        // sha256File() writes lower-case hex, so the check value is lowered to match one given in
        // capitals.
        std::transform(check.begin(), check.end(), check.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        const std::string digest = sha256File(argText(a[0]));
        // An unreadable file has no digest and counts as incomplete, whatever the check value is.
        return !digest.empty() && digest == check;
    });
}

} // namespace desktop
