#pragma once
// Drivers of the parsers of outside data, written once and used by both the
// CI fuzz tests (tests/fuzz, program tests_fuzz) and the libFuzzer programs
// (tools/fuzz, fuzz_<name>). Each driver takes one input, feeds it to the
// parser the way the game meets it (a packaged file, a server reply, a saved
// setting, a host call), then uses the result the way the game does next
// and checks what the parser promises. A broken promise is reported through
// the failure handler (default: print and abort, so libFuzzer keeps the
// input); a crash, a hang or a leak is found by the sanitizers and the
// harness around the driver.
//
// The drivers share one sandbox per process: a temporary resource folder
// and writable folder set as the search paths, a settings store inside it,
// a quiet log and a level server on 127.0.0.1. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

using Driver = void (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name;                   // corpus folder tests/fuzz/corpus/<name>, program fuzz_<name>
    Driver run;
    std::vector<std::string> (*seeds)(); // valid inputs built in code, besides the corpus files
    bool json;                          // the inputs are JSON text (structural mutations apply)
    int ciInputs;                       // mutated inputs the CI test feeds it
    // Shipped files that are valid inputs, relative to the source tree:
    // "dir/*.ext", or "dir/*.zip:*.ext" for the entries of archives.
    std::vector<const char*> shipped = {};
};

const std::vector<Target>& targets();
const Target* findTarget(const std::string& name);

// The target's shipped inputs (at most `maxFiles` per pattern, by name order).
std::vector<std::string> shippedInputs(const Target& t, size_t maxFiles = 8);

// Receives each broken promise (one line). Returns the previous handler.
using FailureHandler = std::function<void(const std::string& what)>;
FailureHandler setFailureHandler(FailureHandler h);

// Turns the checks of known, reported faults on or off (default: the
// environment variable FUZZ_KNOWN_ISSUES=1). Returns the previous setting.
bool setKnownIssueChecks(bool on);

// Runs a driver on text.
inline void run(const Target& t, const std::string& input) {
    t.run(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

} // namespace fuzz
