#pragma once
// The phone application's Java side, played in-process by the desktop host:
// handlers on the engine's JavaBridgeRegistry under the exact classes,
// methods and JNI signatures the game calls.
//
//  - analytics (FireBaseLoggerUtils, AppsFlyerUtil, DataReportUtil): every
//    event is one line on stdout and in "<writable>/analytics.log";
//  - device services (AppActivity): links, e-mail, share, vibration and the
//    store page are logged;
//  - identifiers (localInfoUtil): answered through the PlatformBridge
//    callbacks in a later frame (never inside the call), with ids generated
//    once and kept in "<writable>/host_identity.txt";
//  - house-ad catalogue (InitDataUtil.getFromhttp): fetched from the
//    development server (GAME_SWITCH_BASE_URL + "vu/catalogue.json") and
//    handed over through nativebackToc; getZipIsComplete compares the
//    archive's SHA-256 with the check value.
//
// The ad networks are the simulated ones (ads_sim), owned by DesktopHost.
// Main thread only. Answers that arrive after the services are gone (HTTP
// replies, queued callbacks) are dropped.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

struct Identity {
    std::string deviceId, advertisingId, language, country, userId, packageName;
};

class HostServices {
public:
    // Registers every handler. `writableDir` ends with '/'.
    explicit HostServices(const std::string& writableDir, bool echo = true);
    ~HostServices();
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    const Identity& identity() const { return identity_; }
    // Analytics lines written so far (newest last).
    const std::vector<std::string>& analyticsLines() const { return lines_; }
    const std::string& analyticsLogPath() const { return logPath_; }
    // Device-service calls logged so far ("AppActivity.openUrl http://...").
    const std::vector<std::string>& deviceCalls() const { return deviceCalls_; }
    // Catalogue requests still waiting for the server.
    size_t pendingCatalogueRequests() const { return catalogueRequests_.size(); }

    // Lower-case hex SHA-256 of a file, "" when unreadable.
    static std::string sha256File(const std::string& path);
    // Reads or creates the stored identity.
    static Identity loadIdentity(const std::string& writableDir);
    // A catalogue reply handed to nativebackToc; false when it is not one.
    static bool deliverCatalogue(const std::string& json);

private:
    void registerAnalytics();
    void registerDevice();
    void registerIdentity();
    void registerCatalogue();
    void logEvent(const std::string& method, const std::vector<std::string>& args);
    void logDevice(const std::string& line);
    void requestCatalogue(const std::vector<std::string>& request);

    std::string writable_;
    std::string logPath_;
    bool echo_;
    std::FILE* log_ = nullptr;
    Identity identity_;
    std::vector<std::string> lines_;
    std::vector<std::string> deviceCalls_;
    std::vector<uint64_t> catalogueRequests_;
    // Cleared on destruction; queued answers test it before they run.
    std::shared_ptr<bool> alive_;
};

} // namespace desktop
