#pragma once
// Helpers of the resource tests: reading files of the repository, resolving a
// resource name the way the game does (through the search-path folders of
// Resources/), PNG sizes, sprite-sheet plists and bitmap fonts.

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace restest {

std::string repoPath(const std::string& rel);
std::string resourcesDir();
bool readFile(const std::string& path, std::string& out);
bool isFile(const std::string& path);

// The folders the game searches, after the Resources root itself.
const std::vector<std::string>& searchFolders();
// Full path of a resource name as the game asks for it, or "".
std::string resolve(const std::string& name);

struct PngInfo {
    int width = 0;
    int height = 0;
};
std::optional<PngInfo> pngInfo(const std::string& path);

struct FrameRect {
    int x = 0, y = 0, w = 0, h = 0;
    int sourceW = 0, sourceH = 0; // the untrimmed picture (sourceSize)
};
struct SpriteSheet {
    std::string texture;           // metadata textureFileName
    int width = 0, height = 0;     // metadata size
    std::map<std::string, FrameRect> frames;
};
// Parses a sprite-sheet plist (format 2). Returns false with a
// reason on a malformed file.
bool readSpriteSheet(const std::string& path, SpriteSheet& out, std::string& why);
// Top-level dictionary of a plist as key -> text of its value element.
bool readPlistDict(const std::string& path, std::map<std::string, std::string>& out, std::string& why);

struct BitmapFont {
    std::string page;
    int scaleW = 0, scaleH = 0;
    std::map<int, FrameRect> chars;
};
bool readBitmapFont(const std::string& path, BitmapFont& out, std::string& why);

bool parseJsonFile(const std::string& path, rapidjson::Document& doc);

} // namespace restest
