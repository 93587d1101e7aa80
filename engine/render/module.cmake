# Renderer backends, textures, shaders, and the libraries the content nodes
# of engine/scene need (pictures, fonts, plists). The pictures, fonts and plist
# code always builds, so headless runs measure sprites and labels exactly as a
# window does; only the GL ES 2 backend and the window depend on
# GAME_WITH_WINDOW (sources guard themselves with that definition).
file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(engine PRIVATE ${_srcs})

pkg_check_modules(ENG_CONTENT REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf tinyxml2 zlib)
target_link_libraries(engine PUBLIC PkgConfig::ENG_CONTENT)

if(GAME_WITH_WINDOW)
  pkg_check_modules(ENG_GLES REQUIRED IMPORTED_TARGET glesv2)
  target_link_libraries(engine PUBLIC PkgConfig::ENG_GLES)
  target_compile_definitions(engine PUBLIC GAME_WITH_WINDOW=1)
endif()
