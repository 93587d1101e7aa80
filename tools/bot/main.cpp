// blockbot: the player bot on the real game, headless.
//
//   blockbot [--levels A-B] [--attempts K] [--seed S] [--out FILE]
//            [--record DIR] [--resources DIR] [--data DIR]
//
// Plays K attempts (default 20) of every level from A to B, each from the
// state of a player who has just reached the level, and writes one JSON
// line per attempt (to FILE, or stdout): level, board size, goal kind,
// result, pieces laid, what was left, the state hash. With --record, every
// attempt is also written to DIR as an attempt file that
// `blockpuzzle --replay FILE --headless` plays again exactly.

#include "CampaignRunner.h"

#include "engine/base/Files.h"
#include "replay/AttemptRecorder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: blockbot [--levels A-B] [--attempts K] [--seed S] [--out FILE] [--record DIR]\n"
    "                [--resources DIR] [--data DIR]\n";

bool number(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    out = std::strtol(s, &end, 10);
    return end != s && !*end && out >= lo && out <= hi;
}

} // namespace

int main(int argc, char** argv) {
    long from = 1, to = 200, attempts = 20, seed = 1;
    std::string out, record, resources = GAME_RESOURCES_DIR, data;
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = v != nullptr;
        if (ok && k == "--levels") {
            const char* dash = std::strchr(v, '-');
            std::string a = dash ? std::string(v, dash) : v, b = dash ? dash + 1 : v;
            ok = number(a.c_str(), 1, 100000, from) && number(b.c_str(), from, 100000, to);
        } else if (ok && k == "--attempts") ok = number(v, 1, 100000, attempts);
        else if (ok && k == "--seed") ok = number(v, 0, 0xffffffffL, seed);
        else if (ok && k == "--out") out = v;
        else if (ok && k == "--record") record = v;
        else if (ok && k == "--resources") resources = v;
        else if (ok && k == "--data") data = v;
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "blockbot: bad argument '%s'\n%s", k.c_str(), kUsage);
            return 2;
        }
        ++i;
    }
    std::string scratch;
    if (data.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        scratch = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/blockbot-XXXXXX";
        if (!::mkdtemp(scratch.data())) {
            std::fprintf(stderr, "blockbot: cannot make a working directory\n");
            return 1;
        }
        data = scratch;
    }
    FILE* sink = out.empty() ? stdout : std::fopen(out.c_str(), "w");
    if (!sink) {
        std::fprintf(stderr, "blockbot: cannot write %s\n", out.c_str());
        return 1;
    }

    bot::CampaignRunner runner;
    if (!runner.start(resources, data)) return 1;
    const bot::PlayerBot::Options options;
    for (long level = from; level <= to; ++level) {
        for (long k = 0; k < attempts; ++k) {
            replay::Attempt attempt;
            const bot::Outcome o = runner.play(int(level), bot::attemptSeed(uint32_t(seed), int(level), int(k)), options,
                                               record.empty() ? nullptr : &attempt);
            std::fprintf(sink, "%s\n", o.toJson().c_str());
            std::fflush(sink);
            if (!record.empty() && o.result != "nostart") replay::saveAttempt(record, attempt, 1 << 30);
            if (o.result == "nostart") break;
        }
    }
    runner.stop();
    if (sink != stdout) std::fclose(sink);
    if (!scratch.empty()) eng::Files::removeDirectory(scratch);
    return 0;
}
