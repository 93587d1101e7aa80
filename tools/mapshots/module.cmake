# map_shots: builds the home scene and the level map from the real resources
# in a GL ES 2 window (under Xvfb when there is no screen) and saves PNGs:
#   xvfb-run -a -s "-screen 0 1280x1440x24" build/map_shots Resources /tmp/shots
if(GAME_WITH_WINDOW)
  add_executable(map_shots ${CMAKE_CURRENT_LIST_DIR}/MapShots.cpp)
  target_compile_options(map_shots PRIVATE ${GAME_WARNINGS})
  target_link_libraries(map_shots PRIVATE game_objs engine)
  set_target_properties(map_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
