/*
 * Tests where buildSetting takes a value from: the environment first, then buildconfig.txt in the
 * writable directory, then the value built in. The fixture points the Files singleton at a
 * temporary directory and clears the variables before and after each test, so outside settings do
 * not leak in. Tests of the overrides skip themselves when the build has them disabled, and the
 * last test runs only in such a build.
 */
#include "engine/base/BuildConfig.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TempDir.h"

using eng::buildSetting;
using eng::Files;

namespace {

// A setting checked here must be in this list, or a variable set on the developer's machine could
// replace the expected value.
const char* const kNames[] = {"GAME_LEVEL_SERVER_URL", "GAME_SWITCH_BASE_URL", "GAME_REPORT_URL",
                              "GAME_CRASH_APP_ID"};

class BuildConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Files is a singleton that outlives the fixture, so its path is saved before the change
        // and put back in TearDown.
        saved_ = Files::instance().writablePath();
        Files::instance().setWritablePath(dir_.path());
        for (const char* n : kNames) unsetenv(n);
    }
    void TearDown() override {
        for (const char* n : kNames) unsetenv(n);
        Files::instance().setWritablePath(saved_);
    }
    void writeConfig(const std::string& text) {
        ASSERT_TRUE(Files::writeFile(dir_.path() + "/buildconfig.txt", text));
    }
    test::TempDir dir_;
    std::string saved_;
};

TEST_F(BuildConfigTest, DefaultsComeFromTheBuild) {
    EXPECT_EQ(buildSetting("GAME_LEVEL_SERVER_URL"), EXPECT_LEVEL_SERVER_URL);
    EXPECT_EQ(buildSetting("GAME_CRASH_APP_ID"), EXPECT_CRASH_APP_ID);
    // rfind with position 0 is a starts-with test; the port and path after the prefix are left
    // open.
    for (const char* n : {"GAME_LEVEL_SERVER_URL", "GAME_SWITCH_BASE_URL", "GAME_REPORT_URL"})
        EXPECT_EQ(buildSetting(n).rfind("http://127.0.0.1:", 0), 0u) << n;
}

TEST_F(BuildConfigTest, FileOverridesTheBuildAndTheEnvironmentOverridesTheFile) {
    if (!eng::buildSettingOverridesEnabled()) GTEST_SKIP() << "a shipping build reads no overrides";
    // Each line tries one parsing rule: a comment, spaces around '=' with a CRLF ending, a blank
    // line, a missing final '/', an empty value, an unknown name and a line without '='.
    writeConfig("# QA build\n"
                "GAME_LEVEL_SERVER_URL = https://qa.example.test/levels/\r\n"
                "\n"
                "GAME_REPORT_URL=https://qa.example.test/report\n"
                "GAME_CRASH_APP_ID=\n"
                "SOMETHING_ELSE=http://ignored/\n"
                "not a setting line\n");
    EXPECT_EQ(buildSetting("GAME_LEVEL_SERVER_URL"), "https://qa.example.test/levels/");
    // Base URLs get the '/' the paths are appended to.
    EXPECT_EQ(buildSetting("GAME_REPORT_URL"), "https://qa.example.test/report/");
    // An empty value does not blank the setting out.
    EXPECT_EQ(buildSetting("GAME_CRASH_APP_ID"), EXPECT_CRASH_APP_ID);
    EXPECT_EQ(buildSetting("GAME_SWITCH_BASE_URL").rfind("http://127.0.0.1:", 0), 0u);

    // Both variables must win: one over a value in the file, the other over the default that the
    // file's empty value left in place.
    setenv("GAME_LEVEL_SERVER_URL", "http://127.0.0.1:9999/", 1);
    setenv("GAME_CRASH_APP_ID", "qa-app", 1);
    EXPECT_EQ(buildSetting("GAME_LEVEL_SERVER_URL"), "http://127.0.0.1:9999/");
    EXPECT_EQ(buildSetting("GAME_CRASH_APP_ID"), "qa-app");
}

// A file the game will not read is said once in the log, not at every read
// of a setting, and again once it has changed.
TEST_F(BuildConfigTest, AnOversizedFileIsRefusedWithOneLogLine) {
    if (!eng::buildSettingOverridesEnabled()) GTEST_SKIP() << "a shipping build reads no file";
    // The setting stands on the first line, ahead of the filler, so getting the default shows that
    // the whole file is refused rather than cut at a limit.
    writeConfig("GAME_CRASH_APP_ID=qa-app\n# " + std::string(70 * 1024, 'x') + "\n");
    std::vector<std::string> lines;
    // The sink captures the local `lines` by reference, so the old sink has to be restored before
    // the test returns.
    eng::LogSink old = eng::setLogSink([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
    for (int i = 0; i < 3; ++i) EXPECT_EQ(buildSetting("GAME_CRASH_APP_ID"), EXPECT_CRASH_APP_ID);
    EXPECT_EQ(lines.size(), 1u);
    // The new filler also changes the file's size, 80 KB after 70 KB, and the changed file earns a
    // second log line.
    writeConfig("GAME_CRASH_APP_ID=qa-app\n# " + std::string(80 * 1024, 'x') + "\n");
    EXPECT_EQ(buildSetting("GAME_CRASH_APP_ID"), EXPECT_CRASH_APP_ID);
    EXPECT_EQ(lines.size(), 2u);
    // Once the file is small enough it is read again, and that adds no log line.
    writeConfig("GAME_CRASH_APP_ID=qa-app\n");
    EXPECT_EQ(buildSetting("GAME_CRASH_APP_ID"), "qa-app");
    EXPECT_EQ(lines.size(), 2u);
    eng::setLogSink(old);
}

TEST_F(BuildConfigTest, AShippingBuildReadsNoOverrides) {
    if (eng::buildSettingOverridesEnabled()) GTEST_SKIP() << "a development build reads the overrides";
    // The ID is set in both the file and the environment, the URL in the file alone, so a leak
    // from either source would show.
    writeConfig("GAME_LEVEL_SERVER_URL=https://qa.example.test/levels/\nGAME_CRASH_APP_ID=qa-file\n");
    setenv("GAME_CRASH_APP_ID", "qa-env", 1);
    EXPECT_EQ(buildSetting("GAME_LEVEL_SERVER_URL"), EXPECT_LEVEL_SERVER_URL);
    EXPECT_EQ(buildSetting("GAME_CRASH_APP_ID"), EXPECT_CRASH_APP_ID);
}

} // namespace
