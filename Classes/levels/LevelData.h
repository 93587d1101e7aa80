#pragma once
// The level data file "levelData.json": the packaged copy (found through the
// resource search paths) and the copy downloaded from the level server into
// the writable directory. Every reader goes through choose(), which applies
// the version rule: the downloaded copy is read only while the trusted
// version ("jsonVersion") is above the packaged copy's "Version".
//
// Parsed documents are cached per file and reused while the file is unchanged
// (same size, modification time and inode), so the several reads of one level
// start parse the file once. Main thread only.

#include <rapidjson/document.h>

#include <memory>
#include <string>

class LevelData {
public:
    using Doc = std::shared_ptr<const rapidjson::Document>;

    // The copy the game must read. A downloaded copy that cannot be read, does
    // not parse or has no "levelData" array falls back to the packaged copy, so
    // a damaged download can never stop levels from starting. Null when no
    // copy parses at all (callers treat that as "no levels").
    static Doc choose();

    // The packaged copy, parsed (null when missing or not JSON).
    static Doc packaged();
    // "Version" of the packaged copy: 0 when missing, not an integer or unparsable.
    static int packagedVersion();
    // writable directory + "/levelData.json".
    static std::string downloadedPath();

    // The "levelData" array of a document, or null.
    static const rapidjson::Value* levels(const Doc& doc);
    // "Version" of a document (0 when missing or not an integer).
    static int versionOf(const rapidjson::Value& doc);

    // Parses outside JSON text with the iterative parser (deep nesting cannot
    // exhaust the stack). Null when the text does not parse.
    static Doc parse(const std::string& text);

    // Drops the cached documents (tests; after the resource paths change).
    static void clearCache();
};

// Reading helpers for level entries: absent or mistyped values read as 0.
namespace leveljson {
// A member holding a decimal integer as text ("missionType": "5").
int textInt(const rapidjson::Value& obj, const char* key);
// A member holding an integer.
int intValue(const rapidjson::Value& obj, const char* key);
// A member holding any number, as float.
float numberValue(const rapidjson::Value& obj, const char* key);
// The member if obj is an object that has it, else null.
const rapidjson::Value* member(const rapidjson::Value& obj, const char* key);
// A placeholder entry ("levelName" exactly "TODO"): shown locked, never started.
bool isPlaceholder(const rapidjson::Value& entry);
} // namespace leveljson
