# engine_window_demo: the demo scene built from host/demo/assets/demo.csb in
# an SDL2 / GL ES 2 window (pictures are generated at start-up into the build
# tree). The scene itself (DemoScene, DemoAssets) also runs headless in
# tests_ui.
if(GAME_WITH_WINDOW)
  add_executable(engine_window_demo
    ${CMAKE_CURRENT_LIST_DIR}/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DemoScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DemoAssets.cpp)
  target_compile_options(engine_window_demo PRIVATE ${GAME_WARNINGS})
  target_link_libraries(engine_window_demo PRIVATE engine)
  target_compile_definitions(engine_window_demo PRIVATE
    DEMO_ASSETS_DIR="${CMAKE_CURRENT_LIST_DIR}/assets/"
    DEMO_GENERATED_DIR="${CMAKE_BINARY_DIR}/demo_generated/")
  set_target_properties(engine_window_demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
