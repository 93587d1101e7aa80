# settings_read: prints values of a game's settings store (settings.db), for
# developers looking at a player's progress and for the JVM host's session
# test. Reads only.
add_executable(settings_read ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_compile_options(settings_read PRIVATE ${GAME_WARNINGS})
target_link_libraries(settings_read PRIVATE engine)
set_target_properties(settings_read PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
