#pragma once
// Parsing JSON that comes from outside the game (server replies, downloaded
// and packaged data files, layouts). RapidJSON's iterative parser keeps deep
// nesting off the call stack; the depth bound keeps it off the heap too (a
// reply of eight million '[' would otherwise cost hundreds of megabytes of
// parser stack before it fails). Numbers are read to their nearest double,
// ties to even (as strtod does), and integers into the same kinds as
// RapidJSON's own reader gives them. Any thread.

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

namespace eng {

// Deeper than any file of ours: a layout's 64 levels of nodes take two JSON
// levels each.
constexpr int kMaxJsonDepth = 256;

// Parses `size` bytes of UTF-8 JSON into `doc`. False (and `doc` null, `error`
// saying why and where) when the text does not parse or nests deeper than
// `maxDepth` arrays and objects.
bool parseJson(rapidjson::Document& doc, const char* data, size_t size, std::string* error = nullptr,
               int maxDepth = kMaxJsonDepth);
inline bool parseJson(rapidjson::Document& doc, const std::string& text, std::string* error = nullptr,
                      int maxDepth = kMaxJsonDepth) {
    return parseJson(doc, text.data(), text.size(), error, maxDepth);
}
// The same, in place: the document's strings point into `text` (`size` bytes
// followed by a NUL), which it changes and which must outlive it. Faster for
// large files, as no string is copied.
bool parseJsonInPlace(rapidjson::Document& doc, char* text, size_t size, std::string* error = nullptr,
                      int maxDepth = kMaxJsonDepth);

// A text of the finite double `d` that these parsers read back as `d` itself,
// to the bit, and as a double (never an integer: "100.0", "1e21"). They read
// every number to its nearest double, so the writer's short text of `d` is
// one. Empty for infinities and NaN, which JSON cannot spell.
std::string jsonDoubleThatReadsBack(double d);

} // namespace eng
