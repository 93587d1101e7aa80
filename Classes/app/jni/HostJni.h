#pragma once
// Naming of the native methods of the host classes. Their C names follow the
// JNI convention, Java_<package>_<class>_<method>, so the VM binds them
// lazily on first call and a host without one of the classes loses nothing
// else. The package is spelled out here once and checked against
// GAME_HOST_PACKAGE, which names the same classes for the calls out.

#include "app/HostClasses.h"

#include <jni.h>

#define GAME_JNI_METHOD(cls, method) Java_org_blockpuzzle_host_##cls##_##method

namespace game::jni_detail {
constexpr bool samePackage(const char* a, const char* b) {
    return *a == *b && (*a == '\0' || samePackage(a + 1, b + 1));
}
static_assert(samePackage(GAME_HOST_PACKAGE, "org/blockpuzzle/host/"),
              "GAME_JNI_METHOD must spell the package of GAME_HOST_PACKAGE");
} // namespace game::jni_detail
