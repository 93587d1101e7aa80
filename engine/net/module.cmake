# HTTP client (libcurl) and archive extraction (libzip).
file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(engine PRIVATE ${_srcs})

find_package(CURL REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(engine PRIVATE CURL::libcurl PkgConfig::LIBZIP)

# Defaults of the build settings (engine/base/BuildConfig.cpp); QA overrides
# them at run time without rebuilding, in development builds only: a
# shipping build (Release or MinSizeRel without the tests) uses the baked
# values alone. GAME_SETTING_OVERRIDES forces either way.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" AND NOT GAME_BUILD_TESTS)
  set(_overrides_default OFF)
else()
  set(_overrides_default ON)
endif()
option(GAME_SETTING_OVERRIDES "Build settings may be overridden at run time (environment, buildconfig.txt)"
       ${_overrides_default})
if(GAME_SETTING_OVERRIDES)
  target_compile_definitions(engine PRIVATE GAME_SETTING_OVERRIDES=1)
else()
  message(STATUS "Build settings: the baked values only (no run-time overrides)")
endif()
target_compile_definitions(engine PRIVATE
  GAME_DEFAULT_LEVEL_SERVER_URL="${GAME_LEVEL_SERVER_URL}"
  GAME_DEFAULT_SWITCH_BASE_URL="${GAME_SWITCH_BASE_URL}"
  GAME_DEFAULT_REPORT_URL="${GAME_REPORT_URL}"
  GAME_DEFAULT_CRASH_APP_ID="${GAME_CRASH_APP_ID}")
