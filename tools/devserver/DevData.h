#pragma once
// The data side of the development server: what each route answers, read
// from the data folder. No sockets here, so every rule can be tested alone.
//
// Data folder layout:
//   levels/*.json      level data files; each carries an integer "Version"
//   gridmarble.json    the remote switch file
//   catalogue.json     the house-ad catalogue (format in README.md)
//   creatives/*.zip    creative archives named by the catalogue

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Decodes application/x-www-form-urlencoded text, keeping the field order.
// Malformed escapes are kept as they stand.
Fields decodeForm(const std::string& text);

// The level file with the highest "Version" above `clientVersion`, or an
// empty path when there is none. Files that do not parse are skipped.
struct LevelChoice {
    std::string path;
    int64_t version = 0;
};
LevelChoice newestLevelAbove(const std::string& levelsDir, int64_t clientVersion);

// One JSON-lines record of an ad-action report: an object of the fields.
std::string reportLine(const Fields& fields);

// The catalogue as the host receives it: four parallel lists (creative URLs
// under `baseUrl`, SHA-256 check values, names, ids) and the three numbers.
// Empty when catalogue.json is missing or broken.
std::string catalogueReply(const std::string& dataDir, const std::string& baseUrl);

// A creative archive name from a URL path segment is served only when it is
// a plain file name: letters, digits, '.', '_', '-', not starting with '.'.
bool plainFileName(const std::string& name);

// Lower-case hex SHA-256 of a file's bytes, empty when unreadable.
std::string sha256File(const std::string& path);

// Whole-file read with a size bound; false when missing, unreadable or larger.
bool readFile(const std::string& path, std::string& out, size_t maxBytes = 64u << 20);

} // namespace devserver
