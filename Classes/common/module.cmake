# Small helpers shared by several game modules (ads, play); they depend on the
# engine alone, so any module may use them without reaching into another.
file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(game_objs PRIVATE ${_srcs})
