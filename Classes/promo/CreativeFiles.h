#pragma once
// File handling for house-ad creatives, whose names and contents come from
// outside the game.

#include <cstdint>
#include <string>

namespace promo {

// A single path component usable as a file name: not empty, no '/' or '\\',
// no NUL, and not "." or "..".
bool isPlainFileName(const std::string& name);

// Decimal text as the game stores times ("%ld"); anything that is not a
// whole decimal number reads as 0.
int64_t parseDecimal(const std::string& text);

// Unpacks `archive` into `targetDir` (ending with '/'). The entries are first
// extracted into a private folder beside them (eng::unzipToDirectory refuses
// entries that would escape it), then moved into place; an archive with a
// top-level entry named like one of the game's own files in that directory is
// refused whole and nothing is moved. `slot` keeps concurrent unpackings
// apart. On failure `error` says why (empty when the archive itself was
// refused, which eng::unzipToDirectory has logged).
bool unpackCreativeArchive(const std::string& archive, const std::string& targetDir, int slot,
                           std::string* error);

// Whether a top-level name in the writable directory belongs to the game
// (settings store and its journals, downloaded level data, build override).
bool isReservedWritableName(const std::string& name);

} // namespace promo
