target_link_libraries(${TEST_TARGET} PRIVATE ads_sim)

# The same tests once more with the ad layer, the simulated network and the
# tests built under AddressSanitizer, so a callback that reaches a destroyed
# adapter, controller or front-end fails loudly (the soak runs here too).
# The engine is linked as it is; the sanitizer still poisons what it frees.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # The whole game is compiled again (the ad layer calls into analytics, house
  # ads and the game state), with the simulated network.
  file(GLOB _ads_asan_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  file(GLOB_RECURSE _ads_asan_game CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Classes/*.cpp)
  add_executable(tests_ads_asan ${_ads_asan_srcs} ${_ads_asan_game})
  target_include_directories(tests_ads_asan PRIVATE
    ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Classes ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(tests_ads_asan PRIVATE ${GAME_WARNINGS} -fsanitize=address -fno-omit-frame-pointer)
  target_link_options(tests_ads_asan PRIVATE -fsanitize=address)
  target_link_libraries(tests_ads_asan PRIVATE engine GTest::gtest GTest::gtest_main)
  target_compile_definitions(tests_ads_asan PRIVATE
    GAME_SOURCE_DIR="${CMAKE_SOURCE_DIR}" GAME_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(tests_ads_asan DISCOVERY_TIMEOUT 120 TEST_PREFIX "asan."
    PROPERTIES LABELS ads ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
endif()
