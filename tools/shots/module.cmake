# layout_shots: renders every layout of Resources/ with the engine in a GL ES 2
# window (under Xvfb when there is no screen) and saves one PNG per screen:
#   xvfb-run -a -s "-screen 0 1280x1440x24" build/layout_shots Resources /tmp/shots
# Built only when the engine has its window backend and layout reader.
if(GAME_WITH_WINDOW AND EXISTS ${CMAKE_SOURCE_DIR}/engine/layout/LayoutReader.h)
  add_executable(layout_shots ${CMAKE_CURRENT_LIST_DIR}/LayoutShots.cpp)
  target_compile_options(layout_shots PRIVATE ${GAME_WARNINGS})
  target_link_libraries(layout_shots PRIVATE engine)
endif()
