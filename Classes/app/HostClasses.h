#pragma once
// JNI class paths of the host application's Java classes. The game names
// host classes by their simple names; the package is the host's.

#define GAME_HOST_PACKAGE "org/blockpuzzle/host/"

namespace game {
constexpr const char* kAdBridgeClass = GAME_HOST_PACKAGE "AdBridge";
constexpr const char* kAppActivityClass = GAME_HOST_PACKAGE "AppActivity";
constexpr const char* kInitDataUtilClass = GAME_HOST_PACKAGE "InitDataUtil";
constexpr const char* kLocalInfoUtilClass = GAME_HOST_PACKAGE "localInfoUtil";
constexpr const char* kFireBaseLoggerUtilsClass = GAME_HOST_PACKAGE "FireBaseLoggerUtils";
constexpr const char* kAppsFlyerUtilClass = GAME_HOST_PACKAGE "AppsFlyerUtil";
constexpr const char* kDataReportUtilClass = GAME_HOST_PACKAGE "DataReportUtil";
} // namespace game
