file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(engine PRIVATE ${_srcs})

# The SDL2_mixer backend (SdlAudioBackend) is compiled in with the window
# build; its source guards itself with GAME_WITH_WINDOW.
if(GAME_WITH_WINDOW)
  pkg_check_modules(ENG_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
  target_link_libraries(engine PUBLIC PkgConfig::ENG_MIXER)
endif()
