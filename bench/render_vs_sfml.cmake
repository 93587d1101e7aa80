# Our GL ES 2 renderer against SFML 2.5 (Debian libsfml-dev) on the same
# moving sprites. Needs the window backend.
if(GAME_WITH_WINDOW)
  pkg_check_modules(BENCH_SFML REQUIRED IMPORTED_TARGET sfml-graphics sfml-window sfml-system)
  target_link_libraries(${BENCH_TARGET} PRIVATE PkgConfig::BENCH_SFML)
endif()
