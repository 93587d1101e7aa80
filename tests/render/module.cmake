# The screenshot and window tests drive SDL directly (synthetic mouse
# events, window resizing).
pkg_check_modules(RENDER_TEST_SDL REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(${TEST_TARGET} PRIVATE PkgConfig::RENDER_TEST_SDL)
