#pragma once
// The level server's reply, checked and made ready to store. Pure and
// thread-free, so the update check does it on the background worker: replies
// run to megabytes and parsing them must not hold up a frame.

#include <string>

struct LevelReply {
    bool usable = false;
    int version = 0;     // its "Version" (0 when missing)
    std::string text;    // the reply as compact JSON, when usable
    std::string why;     // why it is refused, for the log line
};

// A reply is usable when it parses (depth-bounded) as a level data file whose
// entries are all level objects, with at least `levelsNeeded` startable
// levels (LevelData::levelsNeeded), and a "Version" below the int limit: a
// version at the limit leaves no room for any later one, so the server could
// never send an update again.
LevelReply readLevelReply(const std::string& body, int levelsNeeded);
