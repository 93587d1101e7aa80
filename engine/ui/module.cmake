# UI widgets: buttons, scroll and page views, layers.
file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(engine PRIVATE ${_srcs})
