#pragma once
// A sandbox for level loading: a packaged resource folder and a writable
// folder under a temporary directory, fresh settings, fresh singletons.

#include "app/AudioCtrl.h"
#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "engine/audio/Audio.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"
#include "levels/GameState.h"
#include "levels/LevelData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

// A level entry as JSON text; `extra` is spliced in as further members.
inline std::string levelEntry(int number, const std::string& extra = "") {
    // Members given in `extra` replace the defaults of the same name.
    std::string e = "{\"missionScore\":\"100\"";
    if (extra.find("\"levelName\"") == std::string::npos) e += ",\"levelName\":\"" + std::to_string(number) + "\"";
    if (extra.find("\"missionType\"") == std::string::npos) e += ",\"missionType\":\"1\"";
    if (extra.find("\"levelInfo\"") == std::string::npos) e += ",\"levelInfo\":[{\"pos\":{\"X\":1,\"Y\":0},\"color\":1}]";
    if (!extra.empty()) e += "," + extra;
    return e + "}";
}

// A level data file of `count` plain entries; entries listed in `custom`
// (1-based level -> extra members) get those members.
inline std::string levelFile(int version, int count,
                             const std::vector<std::pair<int, std::string>>& custom = {}) {
    std::string s = "{\"Version\":" + std::to_string(version) + ",\"levelData\":[";
    for (int i = 1; i <= count; ++i) {
        std::string extra;
        for (const auto& c : custom)
            if (c.first == i) extra = c.second;
        if (i > 1) s += ",";
        s += levelEntry(i, extra);
    }
    return s + "]}";
}

class LevelSandbox : public ::testing::Test {
protected:
    void SetUp() override {
        res_ = dir_.path() + "/res";
        writable_ = dir_.path() + "/writable";
        eng::Files::createDirectories(res_);
        eng::Files& f = eng::Files::instance();
        savedPaths_ = f.searchPaths();
        savedWritable_ = f.writablePath();
        f.setWritablePath(writable_);
        // The writable directory is the last search path, as at launch.
        f.setSearchPaths({res_, writable_});
        eng::Settings::release();
        resetSingletons();
        eng::Audio::setBackend(nullptr);
    }
    void TearDown() override {
        resetSingletons();
        eng::Settings::release();
        eng::Files& f = eng::Files::instance();
        f.setSearchPaths(savedPaths_);
        f.setWritablePath(savedWritable_);
    }
    static void resetSingletons() {
        GameState::release();
        TerisBoardModel::release();
        TerisChoiceModel::release();
        LevelData::clearCache();
    }

    void writePackaged(const std::string& text) { ASSERT_TRUE(eng::Files::writeFile(res_ + "/levelData.json", text)); }
    void writeDownloaded(const std::string& text) {
        ASSERT_TRUE(eng::Files::writeFile(LevelData::downloadedPath(), text));
    }
    eng::Settings& settings() { return eng::Settings::instance(); }
    GameState& gs() { return *GameState::instance(); }
    int soundsPlayed(const std::string& name) {
        int n = 0;
        for (const auto& c : eng::Audio::silent()->calls)
            if (c.op == "effect" && c.file == name) ++n;
        return n;
    }

    test::TempDir dir_;
    std::string res_, writable_;
    std::vector<std::string> savedPaths_;
    std::string savedWritable_;
};

} // namespace test
