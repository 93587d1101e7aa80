target_link_libraries(${TEST_TARGET} PRIVATE devserver_core PkgConfig::LIBZIP OpenSSL::SSL OpenSSL::Crypto)
# The build settings' defaults, to check what a build without overrides answers.
target_compile_definitions(${TEST_TARGET} PRIVATE
  EXPECT_LEVEL_SERVER_URL="${GAME_LEVEL_SERVER_URL}"
  EXPECT_CRASH_APP_ID="${GAME_CRASH_APP_ID}")
