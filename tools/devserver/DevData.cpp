/*
 * Turns request text and files on disk into the data a development server answers with. Form text
 * becomes an ordered list of fields, which can be written back as a JSON line; level files are
 * scanned for one newer than the client's; a catalogue file becomes a reply with download
 * addresses and digests. File access goes through readFile(), and JSON files then through
 * parseJson(). The functions share no state, and they report failure by false or an empty result,
 * not by an exception of their own.
 */
#include "DevData.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace devserver {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes form encoding: "a%20b+c" gives "a b c". A percent sign without two hex digits after it is
// kept as it stands, so "100%" and "%4G" come out unchanged.
std::string decodeComponent(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Outside files are parsed iteratively so deep nesting cannot exhaust the stack.
bool parseJson(const std::string& text, rapidjson::Document& doc) {
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !doc.HasParseError();
}

// obj must be a JSON object. Integers come back as decimal text, so an id of 7 and an id of "7"
// read alike; a missing member and one of another type both give an empty string.
std::string memberText(const rapidjson::Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return {};
    if (it->value.IsString()) return it->value.GetString();
    if (it->value.IsInt64()) return std::to_string(it->value.GetInt64());
    return {};
}

// Falls back unless the member is an integer that fits an int: 3.5 and "5" both give the fallback.
int memberInt(const rapidjson::Value& obj, const char* key, int fallback) {
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

} // namespace

bool readFile(const std::string& path, std::string& out, size_t maxBytes) {
    struct stat st;
    // Only regular files pass: opening a pipe, for instance, could block. The size is checked
    // before the buffer is allocated, so an oversized file costs no memory.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return false;
    out.assign(static_cast<size_t>(st.st_size), '\0');
    size_t n = std::fread(&out[0], 1, out.size(), f.get());
    // The file may have shrunk since stat(); this drops the unread zero bytes at the end.
    out.resize(n);
    return !std::ferror(f.get());
}

Fields decodeForm(const std::string& text) {
    Fields fields;
    size_t pos = 0;
    // The end position counts as inside, and pos then moves one past it, which ends the loop.
    // Empty pieces are skipped: "a=1&&b" gives (a, 1) and (b, empty).
    while (pos <= text.size()) {
        size_t end = text.find('&', pos);
        if (end == std::string::npos) end = text.size();
        std::string pair = text.substr(pos, end - pos);
        pos = end + 1;
        if (pair.empty()) continue;
        // Splits at the first '=' before decoding, so "k=a=b" has the value "a=b" and an encoded
        // %3D or %26 never acts as a separator.
        size_t eq = pair.find('=');
        if (eq == std::string::npos)
            fields.emplace_back(decodeComponent(pair), std::string());
        else
            fields.emplace_back(decodeComponent(pair.substr(0, eq)), decodeComponent(pair.substr(eq + 1)));
    }
    return fields;
}

LevelChoice newestLevelAbove(const std::string& levelsDir, int64_t clientVersion) {
    LevelChoice best;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(levelsDir.c_str()), &::closedir);
    if (!dir) return best;
    while (dirent* ent = ::readdir(dir.get())) {
        std::string name = ent->d_name;
        // The length test keeps size() - 5 from wrapping around and rules out a bare ".json".
        // Files that cannot be read or parsed, or lack an integer Version, are passed over below
        // without ending the search.
        if (name.size() < 6 || name[0] == '.' || name.compare(name.size() - 5, 5, ".json") != 0) continue;
        std::string path = levelsDir + "/" + name;
        std::string text;
        rapidjson::Document doc;
        if (!readFile(path, text) || !parseJson(text, doc) || !doc.IsObject()) continue;
        auto v = doc.FindMember("Version");
        if (v == doc.MemberEnd() || !v->value.IsInt64()) continue;
        int64_t version = v->value.GetInt64();
        // Ties go to the first name in order, so the answer does not depend
        // on the order the directory lists its files.
        if (version > clientVersion &&
            (best.path.empty() || version > best.version || (version == best.version && path < best.path))) {
            best.path = path;
            best.version = version;
        }
    }
    return best;
}

// Fields keep their order, and repeated keys are all written. The writer escapes control
// characters, so a line break inside a value does not split the record over two lines.
std::string reportLine(const Fields& fields) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    for (const auto& [key, value] : fields) {
        w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    w.EndObject();
    return buf.GetString();
}

std::string catalogueReply(const std::string& dataDir, const std::string& baseUrl) {
    std::string text;
    rapidjson::Document doc;
    if (!readFile(dataDir + "/catalogue.json", text) || !parseJson(text, doc) || !doc.IsObject()) return {};

    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    // Four parallel lists: the same index in each describes one creative. An entry must pass every
    // skip below before the first push_back, or the lists would fall out of step.
    std::vector<std::string> urls, checks, names, ids;
    auto list = doc.FindMember("creatives");
    if (list != doc.MemberEnd() && list->value.IsArray()) {
        for (const auto& c : list->value.GetArray()) {
            if (!c.IsObject()) continue;
            std::string name = memberText(c, "name");
            std::string archive = memberText(c, "archive");
            std::string url = memberText(c, "url");
            std::string check = memberText(c, "check");
            if (name.empty()) continue;
            if (url.empty()) {
                // Served from creatives/; the check value is the archive's digest.
                if (!plainFileName(archive)) continue;
                // baseUrl must end with a slash, as none is added here. The digest is computed
                // anew for each reply, so it follows a replaced archive unless the catalogue gives
                // its own check.
                url = baseUrl + "vu/creatives/" + archive;
                if (check.empty()) check = sha256File(dataDir + "/creatives/" + archive);
            }
            urls.push_back(url);
            checks.push_back(check);
            names.push_back(name);
            ids.push_back(memberText(c, "id"));
        }
    }
    auto array = [&](const char* key, const std::vector<std::string>& items) {
        w.Key(key);
        w.StartArray();
        for (const auto& s : items) w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        w.EndArray();
    };
    w.StartObject();
    array("urls", urls);
    array("checks", checks);
    array("names", names);
    array("ids", ids);
    w.Key("minBackSeconds");
    w.Int(memberInt(doc, "minBackSeconds", 300));
    w.Key("chance");
    w.Int(memberInt(doc, "chance", 50));
    w.Key("protect");
    w.Int(memberInt(doc, "protect", 10));
    w.EndObject();
    return buf.GetString();
}

// Letters, digits, '.', '_' and '-' only, with no leading dot: this shuts out slashes and "..", so
// a name joined to a directory stays directly inside it.
bool plainFileName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.size() > 200) return false;
    for (unsigned char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string sha256File(const std::string& path) {
    std::string data;
    if (!readFile(path, data)) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr)) return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // High half first: a byte of 0x3f gives "3f". The 32 bytes of SHA-256 make 64 characters,
        // so an empty result can only mean failure.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

} // namespace devserver
