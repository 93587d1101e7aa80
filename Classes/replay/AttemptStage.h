#pragma once
// What a level start finds, taken when an attempt begins and put back before
// it is replayed: the settings store, the game-state fields a start does not
// reset and the level's entry. Main thread only.

#include "replay/Attempt.h"

#include <string>

namespace replay {

// Fills the attempt's snapshot fields (settings, carried state, the entry of
// `attempt.level` in the level data the game reads) from the running game.
void captureStart(Attempt& attempt);

// Prepares a fresh game for the attempt: the settings store holds the
// snapshot (but the trusted level-data version, whose file is not there),
// the game state (with the carried fields) and the board and tray models
// are new, and the level data the game reads has the attempt's entry at its
// level (placeLevelEntry). False, with a reason, when the entry cannot be
// put in place.
bool restoreStart(const Attempt& attempt, std::string& error);

// The compact entry of `level` (1-based) in the level data the game reads,
// or "" when there is none.
std::string levelEntryText(int level);

// Makes the level data the game reads hold `entry` (compact JSON of a level
// entry) at `level`: nothing to do when it does already; otherwise a
// level-data file of its own (the entry at `level`, the smallest level
// object at every other level up to `level`, or up to the best level reached
// when that is further, and once more as the trailing entry) is written
// where a downloaded update goes and trusted by its version. False, with a
// reason, when it cannot be.
bool placeLevelEntry(int level, const std::string& entry, std::string& error);

} // namespace replay
