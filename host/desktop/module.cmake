# The desktop host. `desktop_host` holds the host services and the frame
# loop's steps (headless too, so tests drive it); `blockpuzzle` is the game
# in an SDL2 window, built with the window backend.
find_package(OpenSSL REQUIRED)

add_library(desktop_host STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DesktopHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameStats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameTimes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShowCard.cpp)
target_include_directories(desktop_host PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_options(desktop_host PRIVATE ${GAME_WARNINGS})
# The game's objects are linked by the program that uses the host (the
# executable below, or a test), so each has one copy of the game.
target_include_directories(desktop_host PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Classes)
target_link_libraries(desktop_host PUBLIC engine ads_sim OpenSSL::Crypto)

if(GAME_WITH_WINDOW)
  add_executable(blockpuzzle ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_compile_options(blockpuzzle PRIVATE ${GAME_WARNINGS})
  target_link_libraries(blockpuzzle PRIVATE desktop_host game_objs engine)
  target_compile_definitions(blockpuzzle PRIVATE GAME_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/Resources/")
  set_target_properties(blockpuzzle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
