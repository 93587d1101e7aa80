/*
 * Reads the repository's resource files straight from disk, without the engine, and turns them
 * into plain structs and maps for the tests. Paths start at GAME_SOURCE_DIR, and resolve walks the
 * search folders in order to turn a bare name into a full path. PNG, bitmap font and JSON readers
 * take their bytes from readFile, while the two plist readers load XML with tinyxml2 and share
 * valueOf. The plist and font readers return false with a reason in why, and what they had stored
 * in out by then stays there, so callers pass a fresh object and use it only after true.
 */
#include "ResourceFiles.h"

#include <tinyxml2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace restest {

std::string repoPath(const std::string& rel) { return std::string(GAME_SOURCE_DIR) + "/" + rel; }

std::string resourcesDir() { return repoPath("Resources"); }

// Binary mode keeps the bytes unchanged, which the signature checks rely on. A file that cannot be
// opened leaves out untouched; an empty file gives true and an empty string.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool isFile(const std::string& path) {
    struct stat st {};
    // Only regular files count, so a directory with the asked name does not end the search in
    // resolve.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const std::vector<std::string>& searchFolders() {
    // The order decides which file wins when two folders hold the same name; the empty entry is
    // the Resources root and comes first.
    static const std::vector<std::string> folders = {"",      "res",     "fonts", "image",
                                                     "imageplist", "Shaders", "music", "VuRes"};
    return folders;
}

std::string resolve(const std::string& name) {
    if (name.empty()) return "";
    for (const auto& f : searchFolders()) {
        // "music/bgm.mp3" is found in the first round, below the root, while plain "bgm.mp3" is
        // found only when the loop reaches "music".
        std::string p = resourcesDir() + "/" + (f.empty() ? "" : f + "/") + name;
        if (isFile(p)) return p;
    }
    return "";
}

std::optional<PngInfo> pngInfo(const std::string& path) {
    std::string data;
    // 24 bytes reach exactly to the end of the height: 8 of signature, 4 of chunk length, 4 of
    // chunk type, then width at 16 and height at 20. Nothing after that is checked.
    if (!readFile(path, data) || data.size() < 24) return std::nullopt;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (static_cast<unsigned char>(data[i]) != sig[i]) return std::nullopt;
    if (data.compare(12, 4, "IHDR") != 0) return std::nullopt;
    // PNG stores numbers with the high byte first: 00 00 02 80 is 2 * 256 + 128 = 640. The uint8_t
    // casts keep bytes from 0x80 up from being sign-extended.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(data[at])) << 24) | (uint32_t(uint8_t(data[at + 1])) << 16) |
               (uint32_t(uint8_t(data[at + 2])) << 8) | uint32_t(uint8_t(data[at + 3]));
    };
    PngInfo info;
    info.width = int(be32(16));
    info.height = int(be32(20));
    return info;
}

namespace {

// "{{x,y},{w,h}}" or "{w,h}": every integer in order.
std::vector<int> numbers(const char* text) {
    std::vector<int> out;
    if (!text) return out;
    std::string cur;
    // The loop also handles the terminating zero before it stops, so a number at the very end is
    // still stored. "{{2,3},{40,50}}" gives 2, 3, 40, 50; "1.5" gives 1 and 5, which the callers'
    // checks on the count then refuse.
    for (const char* p = text;; ++p) {
        if ((*p >= '0' && *p <= '9') || (*p == '-' && cur.empty())) {
            cur += *p;
        } else {
            if (!cur.empty() && cur != "-") out.push_back(std::stoi(cur));
            cur.clear();
            if (!*p) break;
        }
    }
    return out;
}

const tinyxml2::XMLElement* valueOf(const tinyxml2::XMLElement* dict, const char* key) {
    // In a plist dict each value is the element right after its key. A null dict gives null, so
    // lookups can be chained and checked once at the end.
    for (auto* k = dict ? dict->FirstChildElement("key") : nullptr; k; k = k->NextSiblingElement("key")) {
        if (k->GetText() && std::string(k->GetText()) == key) return k->NextSiblingElement();
    }
    return nullptr;
}

} // namespace

bool readSpriteSheet(const std::string& path, SpriteSheet& out, std::string& why) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        why = "not XML";
        return false;
    }
    auto* root = doc.FirstChildElement("plist");
    auto* dict = root ? root->FirstChildElement("dict") : nullptr;
    auto* frames = valueOf(dict, "frames");
    auto* meta = valueOf(dict, "metadata");
    if (!frames || !meta) {
        why = "no frames or metadata";
        return false;
    }
    auto* tex = valueOf(meta, "textureFileName");
    auto size = numbers(valueOf(meta, "size") ? valueOf(meta, "size")->GetText() : nullptr);
    if (!tex || !tex->GetText() || size.size() != 2) {
        why = "metadata without textureFileName or size";
        return false;
    }
    out.texture = tex->GetText();
    out.width = size[0];
    out.height = size[1];
    for (auto* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        auto* d = k->NextSiblingElement("dict");
        auto r = numbers(valueOf(d, "frame") ? valueOf(d, "frame")->GetText() : nullptr);
        auto* rotated = valueOf(d, "rotated");
        // rotated and offset only have to be present; their values are not kept.
        if (!k->GetText() || r.size() != 4 || !rotated || !valueOf(d, "offset") || !valueOf(d, "sourceSize")) {
            why = std::string("frame entry incomplete: ") + (k->GetText() ? k->GetText() : "?");
            return false;
        }
        auto source = numbers(valueOf(d, "sourceSize")->GetText());
        if (source.size() != 2) {
            why = std::string("sourceSize is not a size: ") + k->GetText();
            return false;
        }
        // A name that occurs twice keeps its last entry.
        out.frames[k->GetText()] = FrameRect{r[0], r[1], r[2], r[3], source[0], source[1]};
    }
    return true;
}

bool readPlistDict(const std::string& path, std::map<std::string, std::string>& out, std::string& why) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        why = "not XML";
        return false;
    }
    auto* root = doc.FirstChildElement("plist");
    auto* dict = root ? root->FirstChildElement("dict") : nullptr;
    if (!dict) {
        why = "no top-level dict";
        return false;
    }
    for (auto* k = dict->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        auto* v = k->NextSiblingElement();
        if (!k->GetText() || !v) {
            why = "key without value";
            return false;
        }
        // Elements such as <true/> have no text and are stored as an empty string, so a test for
        // the key still finds it.
        out[k->GetText()] = v->GetText() ? v->GetText() : "";
    }
    return true;
}

bool readBitmapFont(const std::string& path, BitmapFont& out, std::string& why) {
    std::string text;
    if (!readFile(path, text)) {
        why = "unreadable";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    auto field = [](const std::string& l, const std::string& key) -> std::string {
        // The leading space stops a key from matching the tail of a longer one. In "char id=48
        // x=10 y=4" the key x starts its value after " x=" and ends at the next space, giving
        // "10"; a quoted value may contain spaces.
        auto at = l.find(" " + key + "=");
        if (at == std::string::npos) return "";
        at += key.size() + 2;
        if (l[at] == '"') {
            auto end = l.find('"', at + 1);
            return l.substr(at + 1, end - at - 1);
        }
        auto end = l.find(' ', at);
        return l.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    auto num = [&](const std::string& l, const std::string& key) {
        std::string v = field(l, key);
        // A missing field becomes -1, which the check on scaleW and scaleH below refuses and which
        // fails the tests' demand for a positive glyph size.
        return v.empty() ? -1 : std::stoi(v);
    };
    while (std::getline(in, line)) {
        if (line.rfind("common ", 0) == 0) {
            out.scaleW = num(line, "scaleW");
            out.scaleH = num(line, "scaleH");
        } else if (line.rfind("page ", 0) == 0) {
            out.page = field(line, "file");
        } else if (line.rfind("char ", 0) == 0) {
            // The space in "char " keeps the "chars count=" line out of this branch. sourceW and
            // sourceH stay 0, as a font has no untrimmed picture.
            out.chars[num(line, "id")] = FrameRect{num(line, "x"), num(line, "y"), num(line, "width"),
                                                   num(line, "height")};
        }
    }
    if (out.page.empty() || out.scaleW <= 0 || out.scaleH <= 0) {
        why = "no page or common line";
        return false;
    }
    return true;
}

bool parseJsonFile(const std::string& path, rapidjson::Document& doc) {
    std::string text;
    if (!readFile(path, text)) return false;
    // The iterative parser keeps its state on the heap, so deep nesting does not use up the call
    // stack. Strings are copied into the document, which may therefore outlive text. The root can
    // be of any JSON type, so callers check it themselves.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    return !doc.HasParseError();
}

} // namespace restest
