#pragma once
// Build settings of the game (CMake cache variables). A development build
// also takes a run-time override so QA can point it elsewhere: an
// environment variable of the same name, or a line "NAME=value" in
// "buildconfig.txt" in the writable directory; the environment wins over the
// file, the file over the build. A shipping build (CMake: Release or
// MinSizeRel without the tests, or GAME_SETTING_OVERRIDES=OFF) has the
// baked values only: neither the environment nor the file is read.
//
//   GAME_LEVEL_SERVER_URL  base URL of the level server (ends with '/')
//   GAME_SWITCH_BASE_URL   base URL of the remote switch file
//   GAME_REPORT_URL        base URL of the ad-action report endpoint
//   GAME_CRASH_APP_ID      app id of the crash reporter

#include <string>

namespace eng {

std::string buildSetting(const std::string& name);
// Whether this build reads the overrides at all.
bool buildSettingOverridesEnabled();

} // namespace eng
