# The JVM host: the host services as Java classes (package
# org.blockpuzzle.host, GAME_HOST_PACKAGE in Classes/app/HostClasses.h)
# driving libgame through real JNI, and its self-test.
#
# host/jvm/java      the host classes           -> blockpuzzle_host.jar
# host/jvm/selftest  the self-test (Java) and its test-support natives, which
#                    are linked into libgame only when the tests are built
if(NOT GAME_JNI_ENABLED)
  return()
endif()
find_package(Java 11 COMPONENTS Development Runtime QUIET)
if(NOT Java_FOUND)
  message(STATUS "No Java compiler: the JVM host is not built")
  return()
endif()
include(UseJava)

set(_jvm_dir ${CMAKE_CURRENT_LIST_DIR})
file(GLOB _host_java CONFIGURE_DEPENDS ${_jvm_dir}/java/org/blockpuzzle/host/*.java)
set(CMAKE_JAVA_COMPILE_FLAGS -encoding UTF-8 -Xlint:all -Werror)
add_jar(blockpuzzle_host SOURCES ${_host_java} OUTPUT_DIR ${CMAKE_BINARY_DIR}/host/jvm)

if(GAME_BUILD_TESTS)
  file(GLOB _selftest_java CONFIGURE_DEPENDS ${_jvm_dir}/selftest/org/blockpuzzle/host/*.java)
  add_jar(blockpuzzle_host_selftest SOURCES ${_selftest_java} INCLUDE_JARS blockpuzzle_host
          OUTPUT_DIR ${CMAKE_BINARY_DIR}/host/jvm)
  add_dependencies(blockpuzzle_host_selftest game)

  target_sources(game PRIVATE ${_jvm_dir}/selftest/SelfTestNatives.cpp)
  target_compile_options(game PRIVATE ${GAME_WARNINGS})

  get_target_property(_host_jar blockpuzzle_host JAR_FILE)
  get_target_property(_selftest_jar blockpuzzle_host_selftest JAR_FILE)
  # -Xcheck:jni makes the VM verify every JNI call of the library; any
  # complaint it prints fails the test.
  add_test(NAME jvm_host_selftest
    COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni
            -Djava.library.path=$<TARGET_FILE_DIR:game>
            -cp ${_host_jar}:${_selftest_jar}
            org.blockpuzzle.host.HostSelfTest ${CMAKE_BINARY_DIR}/host/jvm/selftest-work)
  set_tests_properties(jvm_host_selftest PROPERTIES
    LABELS jvm
    TIMEOUT 120
    FAIL_REGULAR_EXPRESSION "WARNING|FATAL ERROR")
endif()
