#pragma once
// Build settings of the game (CMake cache variables), with a run-time
// override so QA can point a build elsewhere: an environment variable of the
// same name, or a line "NAME=value" in "buildconfig.txt" in the writable
// directory. The environment wins over the file, the file over the build.
//
//   GAME_LEVEL_SERVER_URL  base URL of the level server (ends with '/')
//   GAME_SWITCH_BASE_URL   base URL of the remote switch file
//   GAME_REPORT_URL        base URL of the ad-action report endpoint
//   GAME_CRASH_APP_ID      app id of the crash reporter

#include <string>

namespace eng {

std::string buildSetting(const std::string& name);

} // namespace eng
