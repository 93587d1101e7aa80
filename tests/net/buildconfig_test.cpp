#include "engine/base/BuildConfig.h"

#include "engine/base/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TempDir.h"

using eng::buildSetting;
using eng::Files;

namespace {

const char* const kNames[] = {"GAME_LEVEL_SERVER_URL", "GAME_SWITCH_BASE_URL", "GAME_REPORT_URL",
                              "GAME_CRASH_APP_ID"};

class BuildConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    for (const char* n : {"GAME_LEVEL_SERVER_URL", "GAME_SWITCH_BASE_URL", "GAME_REPORT_URL"})
        EXPECT_EQ(buildSetting(n).rfind("http://127.0.0.1:", 0), 0u) << n;
}

TEST_F(BuildConfigTest, FileOverridesTheBuildAndTheEnvironmentOverridesTheFile) {
    if (!eng::buildSettingOverridesEnabled()) GTEST_SKIP() << "a shipping build reads no overrides";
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

    setenv("GAME_LEVEL_SERVER_URL", "http://127.0.0.1:9999/", 1);
    setenv("GAME_CRASH_APP_ID", "qa-app", 1);
    EXPECT_EQ(buildSetting("GAME_LEVEL_SERVER_URL"), "http://127.0.0.1:9999/");
    EXPECT_EQ(buildSetting("GAME_CRASH_APP_ID"), "qa-app");
}

TEST_F(BuildConfigTest, AShippingBuildReadsNoOverrides) {
    if (eng::buildSettingOverridesEnabled()) GTEST_SKIP() << "a development build reads the overrides";
    writeConfig("GAME_LEVEL_SERVER_URL=https://qa.example.test/levels/\nGAME_CRASH_APP_ID=qa-file\n");
    setenv("GAME_CRASH_APP_ID", "qa-env", 1);
    EXPECT_EQ(buildSetting("GAME_LEVEL_SERVER_URL"), EXPECT_LEVEL_SERVER_URL);
    EXPECT_EQ(buildSetting("GAME_CRASH_APP_ID"), EXPECT_CRASH_APP_ID);
}

} // namespace
