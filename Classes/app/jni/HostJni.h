#pragma once
// The native methods libgame gives the host classes, one table per class,
// registered by JNI_OnLoad (JniOnLoad.cpp) with RegisterNatives under the
// package of GAME_HOST_PACKAGE. Each native converts its Java arguments and
// calls the game's C entry point on the calling thread, which must be the
// one that renders (host/jvm/README.md).

#include "engine/platform/jni/JniNatives.h"

#include <vector>

namespace game::jni {

struct HostNatives {
    const char* cls; // full class path, GAME_HOST_PACKAGE + simple name
    std::vector<eng::jni::Native> methods;
};

HostNatives gameJniNatives();         // GameJni.cpp
HostNatives adBridgeJniNatives();     // AdBridgeJni.cpp
HostNatives localInfoUtilNatives();   // DeviceServicesJni.cpp
HostNatives initDataUtilNatives();    // DeviceServicesJni.cpp

} // namespace game::jni
