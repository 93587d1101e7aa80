/*
 * Converts text both ways between UTF-8 and UTF-16, one code point at a time, and wraps that for
 * Java strings and string arrays. Going to Java, newString hands plain ASCII straight to the VM
 * and sends the rest through utf8ToUtf16, which reads with decodeOne. Coming back, toUtf8 copies
 * the UTF-16 units out and utf16ToUtf8 writes them with appendUtf8. No state is kept between
 * calls.
 */
#include "engine/platform/jni/JniStrings.h"

namespace eng::jni {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// True for 0x80 to 0xBF, the bytes whose top two bits are 10.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one code point at s[i], advancing i. Overlong forms, surrogates
// and values above U+10FFFF are invalid; each invalid lead byte yields one
// replacement character and decoding resumes at the next byte.
char32_t decodeOne(const std::string& s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t need = 0;
    char32_t cp = 0, min = 0;
    if (c < 0x80) { ++i; return c; }
    // The lead byte sets how many continuation bytes follow, its own payload bits and the smallest
    // value that length may encode. C3 A9 gives need 1 and cp 3, and the loop then makes (3 << 6)
    // | 0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) { need = 1; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { need = 2; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { need = 3; cp = c & 0x07; min = 0x10000; }
    else { ++i; return kReplacement; }
    if (i + need >= s.size()) { ++i; return kReplacement; } // truncated at the end
    for (size_t k = 1; k <= need; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if (!isContinuation(cc)) { ++i; return kReplacement; }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // C0 80 decodes to 0, below min 0x80, so it is refused; only C0 is consumed, and 80 then
    // yields a replacement of its own.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return kReplacement; }
    i += need + 1;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// NUL counts as not plain, because NewStringUTF takes a C string and would stop at it.
bool plainAscii(const std::string& s) {
    for (char c : s)
        if (c == 0 || static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

std::u16string utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = decodeOne(utf8, i);
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // U+1F600 gives v = 0xF600, so the pair is 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
            // 0xDE00.
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char16_t u = text[i];
        // The length check keeps a high half at the very end from reading past the text; it falls
        // to the replacement branch.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

jstring newString(JNIEnv* env, const std::string& utf8) {
    jstring s = nullptr;
    if (plainAscii(utf8)) {
        s = env->NewStringUTF(utf8.c_str());
    } else {
        const std::u16string u = utf8ToUtf16(utf8);
        static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is UTF-16");
        s = env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
    }
    if (!s) env->ExceptionClear();
    return s;
}

std::string toUtf8(JNIEnv* env, jstring s) {
    if (!s) return std::string();
    const jsize n = env->GetStringLength(s);
    std::u16string buf(static_cast<size_t>(n), u'\0');
    if (n > 0) env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(&buf[0]));
    return utf16ToUtf8(buf.data(), buf.size());
}

std::vector<std::string> toUtf8Array(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> out;
    if (!array) return out;
    const jsize n = env->GetArrayLength(array);
    out.reserve(static_cast<size_t>(n));
    for (jsize i = 0; i < n; ++i) {
        jobject item = env->GetObjectArrayElement(array, i);
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            out.emplace_back();
            continue;
        }
        out.push_back(toUtf8(env, static_cast<jstring>(item)));
        // Local references are a limited resource until the native call returns, so a long array
        // must not pile them up.
        if (item) env->DeleteLocalRef(item);
    }
    return out;
}

} // namespace eng::jni
