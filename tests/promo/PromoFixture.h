#pragma once
// A house-ad test world: a writable directory, a fresh settings store and
// catalogue, a development server on 127.0.0.1 serving creatives from its
// own data folder, and a host whose InitDataUtil.getZipIsComplete checks an
// archive's SHA-256 against the check value, as the real host does.

#include "app/HostClasses.h"
#include "app/PlatformBridge.h"
#include "engine/base/Clock.h"
#include "engine/base/Files.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Settings.h"
#include "engine/net/Http.h"
#include "levels/GameState.h"
#include "promo/InterInstance.h"

#include "DevData.h"
#include "DevServer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/HostRecorder.h"
#include "support/TempDir.h"

namespace test {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

inline bool writeZip(const std::string& path, const ZipEntries& entries) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (const auto& [name, data] : entries) {
        // libzip copies the buffer only at close; keep it alive until then.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

// A creative as the maker ships it: interstitial and icon layouts and a picture.
inline ZipEntries creativeEntries(const std::string& name) {
    return {{"VuInterAd_" + name + ".ccbi", "{\"inter\":\"" + name + "\"}"},
            {"VuIconAd_" + name + ".ccbi", "{\"icon\":\"" + name + "\"}"},
            {"vu_" + name + ".png", std::string("\x89PNG\r\n\x1a\n", 8) + name}};
}

class PromoFixture : public ::testing::Test {
protected:
    static constexpr int64_t kNow = 1700000000;

    void SetUp() override {
        eng::Files::instance().setWritablePath(writable.path());
        eng::Settings::release();
        eng::Clock::useManual(kNow * 1000);
        eng::MainThreadQueue::instance().clear();
        InterInstance::clearInstance();
        GameState::release();
        ASSERT_TRUE(eng::Files::createDirectories(data.path() + "/creatives"));
        devserver::Options o;
        o.dataDir = data.path();
        server = std::make_unique<devserver::DevServer>(o);
        ASSERT_TRUE(server->start());
        base = server->baseUrl();
        ::setenv("GAME_REPORT_URL", base.c_str(), 1);
        host.handle(game::kInitDataUtilClass, "getZipIsComplete",
                    "(Ljava/lang/String;Ljava/lang/String;)Z", [this](const eng::JavaArgs& a) {
                        checkedArchives.push_back(str(a.at(0)));
                        return devserver::sha256File(str(a.at(0))) == str(a.at(1));
                    });
    }
    void TearDown() override {
        InterInstance::clearInstance();
        eng::MainThreadQueue::instance().clear();
        GameState::release();
        // Closes the client's kept-alive connections, so the server stops at once.
        eng::HttpClient::shutdown();
        server.reset();
        ::unsetenv("GAME_REPORT_URL");
        eng::Settings::release();
        eng::Clock::useSystem();
    }

    static InterInstance* inter() { return InterInstance::getInstance(); }

    // Publishes an archive on the server; answers its URL and check value.
    struct Published {
        std::string url, check;
    };
    Published publish(const std::string& file, const ZipEntries& entries) {
        const std::string path = data.path() + "/creatives/" + file;
        EXPECT_TRUE(writeZip(path, entries)) << file;
        return {base + "vu/creatives/" + file, devserver::sha256File(path)};
    }
    Published publishRaw(const std::string& file, const std::string& bytes) {
        const std::string path = data.path() + "/creatives/" + file;
        EXPECT_TRUE(eng::Files::writeFile(path, bytes));
        return {base + "vu/creatives/" + file, devserver::sha256File(path)};
    }

    struct Catalogue {
        std::vector<std::string> urls, checks, names, ids;
        void add(const Published& p, const std::string& name, const std::string& id) {
            urls.push_back(p.url);
            checks.push_back(p.check);
            names.push_back(name);
            ids.push_back(id);
        }
    };
    // Delivers a catalogue the way the host does, through nativebackToc.
    static void deliver(const Catalogue& c, int backSeconds = 300, int chance = 50,
                        int protect = 10) {
        auto ptrs = [](const std::vector<std::string>& v) {
            std::vector<const char*> p;
            for (const auto& s : v) p.push_back(s.c_str());
            return p;
        };
        auto u = ptrs(c.urls), k = ptrs(c.checks), n = ptrs(c.names), i = ptrs(c.ids);
        nativebackToc(u.data(), int(u.size()), k.data(), int(k.size()), n.data(), int(n.size()),
                      i.data(), int(i.size()), backSeconds, chance, protect);
    }

    // Runs main-thread work until `done` holds or 10 s of real time pass
    // (the server is real, so replies take real time).
    static bool pumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (eng::MainThreadQueue::instance().drain() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static bool settle() {
        return pumpUntil([] { return InterInstance::getInstance()->pendingRequests() == 0; });
    }

    std::string inWritable(const std::string& name) const { return writable.path() + "/" + name; }
    std::string inCreatives(const std::string& name) const { return writable.path() + "/creatives/" + name; }

    TempDir writable, data;
    HostRecorder host;
    std::unique_ptr<devserver::DevServer> server;
    std::string base;
    std::vector<std::string> checkedArchives;
};

} // namespace test
