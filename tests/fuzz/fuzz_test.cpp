// Deterministic fuzzing of every parser of outside data: each driver of
// FuzzTargets.h gets its seed corpus as it is, a few inputs every parser
// must survive, then a fixed number of seeded mutations of the corpus.
// Failing inputs are written to <build>/fuzz-failures/ for replay with the
// libFuzzer program of the same name (or FUZZ_REPLAY=<file> here).
//
// FUZZ_SCALE=<n> multiplies the number of mutated inputs for longer local runs.

#include "FuzzTargets.h"
#include "Mutator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<fs::path> paths;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(readFile(p));
    return out;
}

// Inputs no parser may choke on, whatever its format.
std::vector<std::string> hostileInputs() {
    return {"", std::string(1, '\0'), std::string(100000, '['), std::string(100000, '{'),
            [] {
                std::string s;
                for (int i = 0; i < 50000; ++i) s += "{\"a\":";
                return s;
            }(),
            [] {
                std::string s;
                for (int i = 0; i < 20000; ++i) s += "<array>";
                return s;
            }(),
            "[" + std::string(200000, '1') + "]", "\"" + std::string(300000, 'x') + "\"", "null", "[]", "{}",
            "NaN", "-Infinity", "1e999", std::string(4096, '\xff')};
}

uint32_t seedOf(const std::string& name) {
    uint32_t h = 2166136261u; // FNV-1a: the same seed everywhere
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

constexpr size_t kMaxBaseSize = 64u << 10;

// Feeds inputs to drivers, turning broken promises into test failures (the
// first five of a test with the input kept on disk).
class FuzzBase : public ::testing::Test {
protected:
    void SetUp() override {
        failures_ = 0;
        previous_ = fuzz::setFailureHandler([this](const std::string& what) {
            ++failures_;
            if (failures_ <= 5) {
                const std::string file = keep(current_);
                ADD_FAILURE() << target_->name << ": " << what << " (input " << index_ << ", " << current_.size()
                              << " bytes, kept as " << file << ")";
            }
        });
    }
    void TearDown() override { fuzz::setFailureHandler(std::move(previous_)); }

    void feed(const fuzz::Target& t, const std::string& input, int index) {
        target_ = &t;
        current_ = input;
        index_ = index;
        fuzz::run(t, input);
    }
    std::string keep(const std::string& input) {
        const fs::path dir = fs::path(GAME_BINARY_DIR) / "fuzz-failures";
        std::error_code ec;
        fs::create_directories(dir, ec);
        const fs::path file = dir / (std::string(target_->name) + "-" + std::to_string(index_));
        std::ofstream(file, std::ios::binary) << input;
        return file.string();
    }

    int failures_ = 0;
    const fuzz::Target* target_ = nullptr;
    std::string current_;
    int index_ = 0;
    fuzz::FailureHandler previous_;
};

class FuzzTest : public FuzzBase, public ::testing::WithParamInterface<size_t> {
protected:
    static const fuzz::Target& target() { return fuzz::targets()[GetParam()]; }
    std::vector<std::string> corpus() const {
        std::vector<std::string> seeds = filesIn(fs::path(GAME_SOURCE_DIR) / "tests/fuzz/corpus" / target().name);
        for (std::string& s : target().seeds()) seeds.push_back(std::move(s));
        for (std::string& s : fuzz::shippedInputs(target())) seeds.push_back(std::move(s));
        return seeds;
    }
};

TEST_P(FuzzTest, SurvivesTheCorpusAndItsMutations) {
    const fuzz::Target& t = target();
    const std::vector<std::string> seeds = corpus();
    ASSERT_FALSE(seeds.empty());
    int index = 0;
    for (const std::string& s : seeds) feed(t, s, index++);
    for (const std::string& s : hostileInputs()) feed(t, s, index++);

    double scale = 1;
    if (const char* e = std::getenv("FUZZ_SCALE")) scale = std::max(0.0, std::atof(e));
    const int count = static_cast<int>(t.ciInputs * scale);
    // Huge seeds (deep nesting, long strings) are fed once above; mutating
    // them would only make every input slow to build.
    std::vector<std::string> bases;
    for (const std::string& s : seeds)
        if (s.size() <= kMaxBaseSize) bases.push_back(s);
    ASSERT_FALSE(bases.empty());
    fuzz::Mutator m(seedOf(t.name));
    for (int i = 0; i < count && failures_ < 20; ++i) {
        const std::string& base = bases[m.below(static_cast<uint32_t>(bases.size()))];
        feed(t, m.mutate(base, bases, t.json), index++);
    }
    EXPECT_EQ(failures_, 0);
}

// By index: the drivers' table is built on first use, after the test registry.
INSTANTIATE_TEST_SUITE_P(Parsers, FuzzTest, ::testing::Range<size_t>(0, fuzz::targets().size()),
                         [](const ::testing::TestParamInfo<size_t>& i) { return std::string(fuzz::targets()[i.param].name); });

using FuzzTools = FuzzBase;

// Inputs that still break a promise whose owner has been told
// (tests/fuzz/known-failures/README.md); run with
// --gtest_also_run_disabled_tests. Once a fix has landed, move its files into
// the corpus.
TEST_F(FuzzTools, DISABLED_KnownFailures) {
    const bool was = fuzz::setKnownIssueChecks(true);
    for (const fuzz::Target& t : fuzz::targets()) {
        int index = 0;
        for (const std::string& s : filesIn(fs::path(GAME_SOURCE_DIR) / "tests/fuzz/known-failures" / t.name))
            feed(t, s, index++);
    }
    fuzz::setKnownIssueChecks(was);
    EXPECT_EQ(failures_, 0);
}

// Replays one input file against every driver (or the one named):
//   FUZZ_REPLAY=<file> [FUZZ_TARGET=<name>] tests_fuzz --gtest_also_run_disabled_tests --gtest_filter='*Replay'
TEST_F(FuzzTools, DISABLED_Replay) {
    const char* file = std::getenv("FUZZ_REPLAY");
    if (!file) GTEST_SKIP() << "set FUZZ_REPLAY=<file>";
    const char* only = std::getenv("FUZZ_TARGET");
    for (const fuzz::Target& t : fuzz::targets())
        if (!only || std::string(only) == t.name) feed(t, readFile(file), 0);
    EXPECT_EQ(failures_, 0);
}

// Each driver has its libFuzzer program (tools/fuzz/targets.txt lists them).
TEST(FuzzPrograms, EveryDriverHasOne) {
    std::istringstream listed(readFile(fs::path(GAME_SOURCE_DIR) / "tools/fuzz/targets.txt"));
    std::vector<std::string> names;
    for (std::string line; std::getline(listed, line);)
        if (!line.empty() && line[0] != '#') names.push_back(line);
    std::vector<std::string> drivers;
    for (const fuzz::Target& t : fuzz::targets()) drivers.push_back(t.name);
    std::sort(names.begin(), names.end());
    std::sort(drivers.begin(), drivers.end());
    EXPECT_EQ(names, drivers);
}

// By index: the drivers' table is built on first use, after the test registry.
} // namespace
