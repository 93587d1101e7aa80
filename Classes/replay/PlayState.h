#pragma once
// The state of the level being played, as text and as a 64-bit hash: the
// board's cells, the tray's pieces (with the goal kind a piece carries in),
// the score and the goals, the bosses, the wheel and gift fields, the play
// scene's result flags, and the settings the attempt wrote (every key whose
// value differs from the snapshot taken at the start, removed keys
// included).
//
// Two runs of one attempt end with the same text, and so the same hash, on
// every machine running the same build. Settings that the host and the
// network write in parallel with play (level-data and switch-file replies,
// ad counters) are left out: they arrive from outside the attempt.
// Main thread only.

#include "engine/base/Settings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace replay {

// One line per part, in a fixed order.
std::string playStateText(const std::vector<eng::Settings::Entry>& settingsAtStart);
// FNV-1a over the text, as 16 hex digits.
std::string stateHash(const std::string& text);

// Whether `key` is written from outside the attempt (and so left out).
bool writtenFromOutside(const std::string& key);

} // namespace replay
