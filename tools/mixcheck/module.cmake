# `mixcheck`: how often the effects' mix reaches full scale in a stretch of
# play. The player bot plays the campaign headless (celebrations, failures
# and retries included) while every effect the game starts is noted with its
# time; the notes are then mixed the way the SDL2_mixer backend mixes them,
# and the samples that hit full scale are counted. Needs the window build
# (SDL2_mixer decodes the sounds).
if(GAME_WITH_WINDOW)
  add_executable(mixcheck ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_compile_options(mixcheck PRIVATE ${GAME_WARNINGS})
  target_link_libraries(mixcheck PRIVATE player_bot desktop_host game_objs engine)
  target_compile_definitions(mixcheck PRIVATE GAME_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/Resources/")
  set_target_properties(mixcheck PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
