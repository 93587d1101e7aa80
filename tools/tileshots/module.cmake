# tile_shots: draws a board of tile views of every kind (with the looks the
# play screens give them) and a few effects caught mid-animation in a GL ES 2
# window, and saves it as PNGs (tiles.png, backdrop.png):
#   xvfb-run -a -s "-screen 0 1280x1440x24" build/tile_shots Resources /tmp/tiles
if(GAME_WITH_WINDOW)
  add_executable(tile_shots ${CMAKE_CURRENT_LIST_DIR}/TileShots.cpp)
  target_compile_options(tile_shots PRIVATE ${GAME_WARNINGS})
  target_link_libraries(tile_shots PRIVATE game_objs engine)
endif()
