#pragma once
// What a level start finds, taken when an attempt begins and put back before
// it is replayed: the settings store, the game-state fields a start does not
// reset and the level's entry. Main thread only.

#include "replay/Attempt.h"

#include <string>

namespace replay {

// Fills the attempt's snapshot fields (settings, carried state, the entry of `attempt.level` in the level data the game reads) from the
// running game.
void captureStart(Attempt& attempt);

// Prepares a fresh game for the attempt: the settings store holds exactly
// the snapshot, the game state (with the carried fields) and the board and
// tray models are new, and the level data the game
// reads has the attempt's entry at its level (when the packaged data
// differs, a copy with that entry is written into the writable directory
// and trusted, as a downloaded update would be). False, with a reason,
// when the entry cannot be put in place.
bool restoreStart(const Attempt& attempt, std::string& error);

// The compact entry of `level` (1-based) in the level data the game reads,
// or "" when there is none.
std::string levelEntryText(int level);

} // namespace replay
