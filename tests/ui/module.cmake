# The demo scene runs headless here too.
target_sources(${TEST_TARGET} PRIVATE
  ${CMAKE_SOURCE_DIR}/host/demo/DemoScene.cpp
  ${CMAKE_SOURCE_DIR}/host/demo/DemoAssets.cpp)
target_include_directories(${TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/host/demo)
