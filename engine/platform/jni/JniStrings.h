#pragma once
// Text between the game (standard UTF-8 in std::string) and Java (UTF-16).
//
// JNI's own UTF functions use "modified UTF-8": NUL is two bytes and a
// character outside the Basic Multilingual Plane is two three-byte surrogate
// halves. Standard UTF-8 with four-byte sequences is not valid input there, and
// what comes back is not standard UTF-8 either, so every conversion that is not
// plain ASCII goes through UTF-16 (NewString / GetStringRegion).
//
// Bad input never fails: an invalid UTF-8 byte and an unpaired surrogate both
// become U+FFFD, a null jstring reads as "", a null array as empty and a null
// element of an array as "".

#include <jni.h>

#include <string>
#include <vector>

namespace eng::jni {

std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const char16_t* text, size_t length);

// A new local reference, or null when the VM is out of memory (the pending
// OutOfMemoryError is cleared).
jstring newString(JNIEnv* env, const std::string& utf8);

std::string toUtf8(JNIEnv* env, jstring s);
std::vector<std::string> toUtf8Array(JNIEnv* env, jobjectArray array);

} // namespace eng::jni
