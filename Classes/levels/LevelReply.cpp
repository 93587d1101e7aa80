/*
 * Puts a server reply through successive checks, each returning early with `why` set and `usable`
 * still false. Only a reply that passes them all gets its `text` filled in.
 */
#include "levels/LevelReply.h"

#include "levels/LevelData.h"
#include "levels/levelLayer.h"

#include <climits>

LevelReply readLevelReply(const std::string& body, int levelsNeeded) {
    LevelReply r;
    if (body.empty()) {
        r.why = "empty reply";
        return r;
    }
    std::string error;
    LevelData::Doc doc = LevelData::parse(body, &error);
    if (!doc) {
        r.why = "not JSON: " + error;
        return r;
    }
    const int startable = LevelData::startableLevels(*doc);
    if (startable < 0) {
        r.why = "not a level file (a \"levelData\" array of level objects)";
        return r;
    }
    if (startable < levelsNeeded) {
        r.why = std::to_string(startable) + " startable levels, " + std::to_string(levelsNeeded) + " needed";
        return r;
    }
    r.version = LevelData::versionOf(*doc);
    // versionOf() clamps bigger numbers to INT_MAX, so a "Version" of 3000000000 is refused here
    // as well.
    if (r.version == INT_MAX) {
        r.why = "\"Version\" at the limit";
        return r;
    }
    r.text = levelLayer::JsonToString(*doc);
    r.usable = true;
    return r;
}
