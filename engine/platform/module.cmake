file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(engine PRIVATE ${_srcs})

include(${CMAKE_CURRENT_LIST_DIR}/jni/module.cmake)
