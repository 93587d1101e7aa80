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

    // The copy the game must read. A downloaded copy that cannot serve (not
    // readable, not JSON, not a level file, or fewer startable levels than
    // levelsNeeded() asks of it) is set aside: one log line, "jsonVersion"
    // back to 0 so the next update check asks from the packaged version, and
    // the packaged copy serves. A damaged download can never stop levels from
    // starting. Null when no copy parses at all (callers: "no levels").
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

    // The levels of a level data file that can be started: every entry of
    // its "levelData" array but the last. -1 when the document is no level
    // file: no such array, or an entry that is not a level object (an object
    // whose "levelName" is text).
    static int startableLevels(const rapidjson::Value& doc);
    // How many startable levels a downloaded copy must hold to replace a copy
    // holding `startableNow`: as many as the player has reached
    // ("levelBest", at least 1), though never more than that copy has (a
    // player who won its last level has reached one beyond it). Main thread.
    static int levelsNeeded(int startableNow);

    // Parses outside JSON text (eng::parseJson: iterative, depth-bounded).
    // Null when the text does not parse; `error` then says why. Any thread.
    static Doc parse(const std::string& text, std::string* error = nullptr);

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
