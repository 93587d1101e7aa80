file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(engine PRIVATE ${_srcs})
find_package(SQLite3 REQUIRED)
target_link_libraries(engine PUBLIC SQLite::SQLite3)
