# engine_demo: a headless scene that runs actions and scheduled callbacks
# for a number of simulated seconds (argument, default 5) and prints what
# happened. `./dev run` starts it until the game's host exists.
add_executable(engine_demo ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_compile_options(engine_demo PRIVATE ${GAME_WARNINGS})
target_link_libraries(engine_demo PRIVATE engine)
set_target_properties(engine_demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
