#pragma once
// JNI class paths of the host application's Java classes. The game names
// host classes by their simple names; the package is the host's, one build
// setting (GAME_HOST_PACKAGE), so an application with its own package needs
// no source change.

#include "app/HostPackage.h"

namespace game {
constexpr const char* kAdBridgeClass = GAME_HOST_PACKAGE "AdBridge";
constexpr const char* kAppActivityClass = GAME_HOST_PACKAGE "AppActivity";
constexpr const char* kInitDataUtilClass = GAME_HOST_PACKAGE "InitDataUtil";
constexpr const char* kLocalInfoUtilClass = GAME_HOST_PACKAGE "localInfoUtil";
constexpr const char* kFireBaseLoggerUtilsClass = GAME_HOST_PACKAGE "FireBaseLoggerUtils";
constexpr const char* kAppsFlyerUtilClass = GAME_HOST_PACKAGE "AppsFlyerUtil";
constexpr const char* kDataReportUtilClass = GAME_HOST_PACKAGE "DataReportUtil";
// The classes whose native methods libgame registers (app/jni).
constexpr const char* kAdBridgeJniClass = GAME_HOST_PACKAGE "AdBridgeJni";
constexpr const char* kGameJniClass = GAME_HOST_PACKAGE "GameJni";
} // namespace game
