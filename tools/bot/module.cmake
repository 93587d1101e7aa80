# The player bot: a player that plays the real game headless through touches
# (`player_bot`, also used by the tests), and `blockbot`, which plays
# seeded attempts at the campaign's levels and writes one JSON line each
# (tools/campaign turns them into the campaign report).
add_library(player_bot STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BotBoard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BotPlanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerBot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CampaignRunner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Soak.cpp)
target_include_directories(player_bot PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Classes)
target_compile_options(player_bot PRIVATE ${GAME_WARNINGS})
# As with the desktop host, the program that uses the bot links the game's
# objects, so each has one copy of the game.
target_link_libraries(player_bot PUBLIC desktop_host engine)

add_executable(blockbot ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_compile_options(blockbot PRIVATE ${GAME_WARNINGS})
target_link_libraries(blockbot PRIVATE player_bot desktop_host game_objs engine)
target_compile_definitions(blockbot PRIVATE GAME_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/Resources/")
set_target_properties(blockbot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
