// Attempt files: everything an attempt holds survives the trip through its
// JSON text, files that cannot be replayed are refused with a reason, and a
// recording directory keeps only the newest attempts.

#include "replay/Attempt.h"
#include "replay/AttemptRecorder.h"

#include "engine/base/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using replay::Attempt;
using replay::AttemptEvent;

// All three tests below build on this one attempt. The refusal cases search its JSON text for
// exact pieces such as "level":12 or [4,"c",1,7.0,8.0], so a value changed here has to be changed
// in those searches too.
Attempt sample() {
    Attempt a;
    a.level = 12;
    // Above 2147483647, so a trip through a signed 32-bit integer would not bring it back.
    a.seed = 4000000000u;
    a.width = 540;
    a.height = 960;
    a.startMillis = 1704067200123;
    a.startPhase = replay::StartPhase::Scheduler;
    a.entry = R"({"levelName":"12","missionType":"2","levelInfo":[{"pos":{"X":1,"Y":2},"color":3}]})";
    eng::Settings::Entry b{"a_flag", eng::Settings::Entry::Bool, 1, 0, ""};
    // 2^40 does not fit in 32 bits; the cast comes before the shift because shifting a plain int
    // that far is undefined.
    eng::Settings::Entry i{"levelBest", eng::Settings::Entry::Integer, int64_t(1) << 40, 0, ""};
    // The length 7 is given because the text holds a zero byte: built from the literal alone, the
    // string would stop after the c, at 5 characters. The quote and the backslash need escaping in
    // JSON.
    eng::Settings::Entry t{"text", eng::Settings::Entry::Text, 0, 0, std::string("a\"b\\c\0d", 7)};
    eng::Settings::Entry r{"real", eng::Settings::Entry::Real, 0, 0.1, ""};
    // JSON has no number for infinity, so this entry checks that the text form has some other way
    // to carry it.
    eng::Settings::Entry inf{"realInf", eng::Settings::Entry::Real, 0, -std::numeric_limits<double>::infinity(), ""};
    a.settings = {b, i, t, r, inf};
    a.carried.giftPending = true;
    a.carried.giftKind = 3;
    a.carried.wheelFirstSpinDone = true;
    a.carried.houseInterCounter = 7;
    auto touch = [](int64_t f, AttemptEvent::Kind k, float x, float y) {
        AttemptEvent e;
        e.frame = f;
        e.kind = k;
        e.id = 1;
        e.location = eng::Vec2(x, y);
        return e;
    };
    // Frames never go backwards, and two events may share one. 1.0f / 3 and 333.3333f have no
    // exact short decimal form, so they come back equal only if enough digits are written.
    a.events = {touch(0, AttemptEvent::TouchBegan, 100.25f, 333.3333f), touch(0, AttemptEvent::TouchMoved, 1.0f / 3, -0.5f),
                touch(4, AttemptEvent::TouchEnded, 7, 8), touch(4, AttemptEvent::TouchCancelled, 7, 8)};
    AttemptEvent bg;
    bg.frame = 9;
    bg.kind = AttemptEvent::Background;
    AttemptEvent fg;
    fg.frame = 9;
    fg.kind = AttemptEvent::Foreground;
    fg.millis = 1704067299999;
    a.events.push_back(bg);
    a.events.push_back(fg);
    a.frames = 120;
    a.result = "failure";
    a.hash = "0123456789abcdef";
    return a;
}

TEST(AttemptFile, EveryFieldSurvivesItsText) {
    const Attempt a = sample();
    Attempt b;
    std::string error;
    ASSERT_TRUE(Attempt::fromJson(a.toJson(), b, error)) << error;
    EXPECT_EQ(b.level, a.level);
    EXPECT_EQ(b.seed, a.seed);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.startMillis, a.startMillis);
    EXPECT_EQ(b.startPhase, a.startPhase);
    EXPECT_EQ(b.entry, a.entry);
    EXPECT_EQ(b.settings, a.settings);
    EXPECT_TRUE(b.carried == a.carried);
    EXPECT_EQ(b.events, a.events) << "touch locations come back as the same floats";
    EXPECT_EQ(b.frames, a.frames);
    EXPECT_EQ(b.result, a.result);
    EXPECT_EQ(b.hash, a.hash);
    // Comparing the texts also catches a difference in anything written out but not compared
    // above.
    EXPECT_EQ(b.toJson(), a.toJson());
}

TEST(AttemptFile, FilesThatCannotBeReplayedAreRefusedWithAReason) {
    const std::string good = sample().toJson();
    // Changes the first match only. A search text that is no longer in the JSON fails the test by
    // name, rather than leaving a case that quietly tries the good text.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    // Apart from the first two, each case makes one edit to a text that loads. With "frames" at 5,
    // for example, the background event at frame 9 lies past the end; 4294967296 is 2^32, one more
    // than 32 bits hold.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"format\":1,"},
        {"not an object", "[1,2]"},
        {"another format", with("\"format\":1", "\"format\":2")},
        {"level 0", with("\"level\":12", "\"level\":0")},
        {"seed beyond 32 bits", with("\"seed\":4000000000", "\"seed\":4294967296")},
        {"no screen", with("\"screen\":[540,960]", "\"screen\":[540]")},
        {"a screen too large", with("\"screen\":[540,960]", "\"screen\":[540,99999]")},
        {"an unknown start phase", with("\"startPhase\":\"scheduler\"", "\"startPhase\":\"draw\"")},
        {"negative frames", with("\"frames\":120", "\"frames\":-1")},
        {"an event after the end", with("\"frames\":120", "\"frames\":5")},
        {"events out of order", with("[4,\"e\"", "[-1,\"e\"")},
        {"an unknown event", with("\"bg\"", "\"zz\"")},
        {"a touch without a place", with("[4,\"c\",1,7.0,8.0]", "[4,\"c\",1,7.0]")},
        {"a touch far off", with("[4,\"c\",1,7.0,8.0]", "[4,\"c\",1,7.0,1e30]")},
        {"no level entry", with("\"entry\":{", "\"entryX\":{")},
        {"a setting of an unknown type", with("[\"a_flag\",\"b\",true]", "[\"a_flag\",\"q\",true]")},
        {"a mistyped carried field", with("\"giftPending\":true", "\"giftPending\":1")},
    };
    // The attempt and the error are new for each case, so a reason left by an earlier one cannot
    // pass for this one's.
    for (const auto& c : cases) {
        Attempt out;
        std::string error;
        EXPECT_FALSE(Attempt::fromJson(c.text, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(AttemptFile, ARecordingFolderKeepsTheNewestAttempts) {
    test::TempDir dir;
    const std::string attempts = dir.path() + "/attempts";
    Attempt a = sample();
    // Five saves with a limit of 3 leave the starts ending in 202000, 203000 and 204000.
    for (int i = 0; i < 5; ++i) {
        a.startMillis = 1704067200000 + i * 1000;
        ASSERT_TRUE(replay::saveAttempt(attempts, a, 3));
    }
    // Written before the last save, so that the clearing out runs with it in the folder: it must
    // neither be deleted nor take one of the 3 places.
    eng::Files::writeFile(attempts + "/notes.txt", "kept"); // not an attempt
    // This save pushes out the attempt ending in 202000.
    a.startMillis = 1704067210000;
    ASSERT_TRUE(replay::saveAttempt(attempts, a, 3));
    std::vector<std::string> names = eng::Files::listDirectory(attempts);
    // Sorted so that the check does not depend on the order in which the directory is listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"attempt-1704067203000-L012.json", "attempt-1704067204000-L012.json",
                                                "attempt-1704067210000-L012.json", "notes.txt"}));
    Attempt back;
    std::string error;
    bool ok = false;
    EXPECT_TRUE(Attempt::fromJson(eng::Files::instance().readText(attempts + "/attempt-1704067210000-L012.json", &ok),
                                  back, error))
        << error;
    EXPECT_EQ(back.startMillis, 1704067210000);
}

} // namespace
