# Development server: a small library (the tests start it in-process) and
# the `devserver` program in the build directory.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(OpenSSL REQUIRED)

add_library(devserver_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DevData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DevServer.cpp)
target_include_directories(devserver_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_options(devserver_core PRIVATE ${GAME_WARNINGS})
target_link_libraries(devserver_core PUBLIC PkgConfig::CPP_HTTPLIB OpenSSL::Crypto Threads::Threads)

add_executable(devserver ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_compile_options(devserver PRIVATE ${GAME_WARNINGS})
target_link_libraries(devserver PRIVATE devserver_core)
set_target_properties(devserver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
