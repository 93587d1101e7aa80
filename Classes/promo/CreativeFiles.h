#pragma once
// File handling for house-ad creatives, whose names and contents come from
// outside the game.
//
// Creatives live in a folder of their own under the writable directory,
// "<writable>/creatives/", one folder per catalogue index ("<index>/"), and
// nothing a download brings can reach any other file of the writable
// directory. A creative is installed whole: unpacked into a staging folder,
// then put in place by one rename, so a process killed at any moment leaves
// either the previous creative or the new one, never a mix.

#include <cstdint>
#include <functional>
#include <string>

namespace promo {

// A single path component usable as a file name: not empty, no '/' or '\\',
// no NUL, and not "." or "..".
bool isPlainFileName(const std::string& name);

// Decimal text as the game stores times ("%ld"); anything that is not a
// whole decimal number reads as 0.
int64_t parseDecimal(const std::string& text);

// "<writable>/creatives/" (main thread: reads the writable directory).
std::string creativesRoot();
// The folder of creative `index` under `root` ("<root><index>/").
std::string creativeFolder(const std::string& root, int index);

// The kinds of file a creative may hold, by the name's extension: layouts
// (.ccbi, .csb), pictures (.png, and .plist sprite sheets) and sounds (.mp3,
// .wav, .ogg). Every other entry of an archive is left out.
bool isCreativeFile(const std::string& name);

struct CreativeInstall {
    bool ok = false;
    std::string error; // why not, for the log line
    uint64_t files = 0;
    uint64_t skipped = 0; // entries of other kinds, left out
};

// Installs creative `index` from the downloaded archive bytes: writes them to
// "<root><index>.zip", asks `complete(path)` whether the archive is whole (the
// host's check), unpacks the kinds a creative may hold into a staging folder
// and swaps it in as the creative's folder. The archive and the staging
// folder never stay. Any thread (the background worker); touches nothing but
// `root`.
CreativeInstall installCreative(const std::string& root, int index, const std::string& archive,
                                const std::function<bool(const std::string& path)>& complete);

// Removes what a killed download or install left in `root`: archives,
// staging and replaced folders, temporaries. Installed creatives stay.
// Call before any install starts (at launch).
void sweepCreatives(const std::string& root);

} // namespace promo
