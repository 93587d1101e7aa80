// blockbot: the player bot on the real game, headless.
//
//   blockbot [--levels LIST] [--attempts K] [--seed S] [--out FILE]
//            [--record DIR] [--resources DIR] [--data DIR] [--entry FILE]
//            [--weights NAME=VALUE,...]
//   blockbot --soak N [--report-every M] [--out FILE] [--data DIR]
//
// Plays K attempts (default 20) of every level of LIST ("1-200" by
// default; "1-5,9,12-20" for a few), each from the
// state of a player who has just reached the level, and writes one JSON
// line per attempt (to FILE, or stdout): level, board size, goal kind,
// result, pieces laid, what was left, the state hash. With --record, every
// attempt is also written to DIR as an attempt file that
// `blockpuzzle --replay FILE --headless` plays again exactly. With --entry,
// the level entry in FILE (JSON) is played at the levels of LIST instead of
// the campaign's (a level of one's own, a long one to measure the bot).
// --weights changes the planner's weights (tools/bot/BotPlanner.h).
//
// --soak plays N levels one after another on the whole desktop host (Soak.h)
// and writes the process's figures every M levels (default 1000).

#include "CampaignRunner.h"
#include "Soak.h"

#include "engine/base/Files.h"
#include "levels/LevelData.h"
#include "levels/levelLayer.h"
#include "replay/AttemptRecorder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: blockbot [--levels LIST] [--attempts K] [--seed S] [--out FILE] [--record DIR]\n"
    "                [--resources DIR] [--data DIR] [--entry FILE] [--weights NAME=VALUE,...]\n"
    "       blockbot --soak N [--report-every M] [--out FILE] [--data DIR]\n";

bool number(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    out = std::strtol(s, &end, 10);
    return end != s && !*end && out >= lo && out <= hi;
}

// "1-5,9,12-20"
bool levelList(const std::string& text, std::vector<int>& out) {
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, comma - at);
        const size_t dash = part.find('-');
        long a = 0, b = 0;
        if (!number(part.substr(0, dash).c_str(), 1, 100000, a)) return false;
        b = a;
        if (dash != std::string::npos && !number(part.substr(dash + 1).c_str(), a, 100000, b)) return false;
        for (long l = a; l <= b; ++l) out.push_back(int(l));
        at = comma + 1;
    }
    return !out.empty();
}

// "risk=600,edge=2": the planner's weights by name (BotPlanner.h).
bool parseWeights(const std::string& text, bot::Weights& w) {
    struct Named {
        const char* name;
        double* value;
    } names[] = {{"goal", &w.goal},   {"goalHit", &w.goalHit}, {"finish", &w.finish},         {"line", &w.line},
                 {"empty", &w.empty}, {"edge", &w.edge},       {"hole", &w.hole},             {"risk", &w.risk},
                 {"nearGoal", &w.nearGoal}, {"bombDanger", &w.bombDanger}, {"stuck", &w.stuck}};
    size_t at = 0;
    while (at < text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, comma - at);
        const size_t eq = part.find('=');
        bool known = false;
        for (const Named& n : names) {
            if (eq == std::string::npos || part.compare(0, eq, n.name) != 0 || std::strlen(n.name) != eq) continue;
            char* end = nullptr;
            *n.value = std::strtod(part.c_str() + eq + 1, &end);
            known = end && !*end;
        }
        if (!known) return false;
        at = comma + 1;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> levels;
    long attempts = 20, seed = 1, soak = 0, every = 1000;
    bot::PlayerBot::Options options;
    std::string out, record, resources = GAME_RESOURCES_DIR, data, entryFile;
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = v != nullptr;
        if (ok && k == "--levels") {
            ok = levelList(v, levels);
        } else if (ok && k == "--attempts") ok = number(v, 1, 100000, attempts);
        else if (ok && k == "--seed") ok = number(v, 0, 0xffffffffL, seed);
        else if (ok && k == "--out") out = v;
        else if (ok && k == "--record") record = v;
        else if (ok && k == "--resources") resources = v;
        else if (ok && k == "--data") data = v;
        else if (ok && k == "--entry") entryFile = v;
        else if (ok && k == "--weights") ok = parseWeights(v, options.weights);
        else if (ok && k == "--soak") ok = number(v, 1, 100000000, soak);
        else if (ok && k == "--report-every") ok = number(v, 1, 100000000, every);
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

    if (soak > 0) {
        // One line of figures every `every` levels; exit status 1 when the
        // game stopped making progress.
        bot::Soak s;
        if (!s.start(resources, data)) return 1;
        const bool ok = s.run(int(soak), int(every), [sink](const bot::SoakFigures& f) {
            std::fprintf(sink, "%s\n", f.toJson().c_str());
            std::fflush(sink);
        });
        s.stop();
        if (sink != stdout) std::fclose(sink);
        if (!scratch.empty()) eng::Files::removeDirectory(scratch);
        if (!ok) std::fprintf(stderr, "blockbot: the soak made no progress\n");
        return ok ? 0 : 1;
    }

    bot::CampaignRunner runner;
    if (!runner.start(resources, data)) return 1;
    if (!entryFile.empty()) {
        char cwd[4096];
        if (entryFile[0] != '/' && ::getcwd(cwd, sizeof cwd)) entryFile = std::string(cwd) + "/" + entryFile;
        bool ok = false;
        const std::string text = eng::Files::instance().readText(entryFile, &ok, 1 << 20);
        LevelData::Doc doc = ok ? LevelData::parse(text) : nullptr;
        if (!doc || !doc->IsObject()) {
            std::fprintf(stderr, "blockbot: %s is not a level entry\n", entryFile.c_str());
            return 1;
        }
        runner.setEntry(levelLayer::JsonToString(*doc));
    }
    if (levels.empty()) levelList("1-200", levels);
    for (int level : levels) {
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
