# The JVM host: the host application as Java classes in the package of
# GAME_HOST_PACKAGE, driving libgame through real JNI, and its tests.
#
# host/jvm/java      the host classes and the host program -> blockpuzzle_host.jar
# host/jvm/native    libhostsurface: the desktop window standing in for a
#                    phone's GL surface (SDL only, no game code)
# host/jvm/selftest  the self-test and the scripted session (Java), and
#                    libgame_selftest, the self-test's natives: a library of
#                    its own that uses libgame's code; libgame holds none of it
#
# The Java sources are written in the package org.blockpuzzle.host; the
# build copies them with their package line set to GAME_HOST_PACKAGE.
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
set(_jvm_out ${CMAKE_BINARY_DIR}/host/jvm)
string(REPLACE "." "/" _pkg_path "${GAME_HOST_PACKAGE}")

# The Java files of <dir>/org/blockpuzzle/host, copied under <out>/src/<tag>
# in the package of GAME_HOST_PACKAGE.
function(game_host_java out_var dir tag)
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/org/blockpuzzle/host/*.java)
  set(_outs)
  foreach(_src ${_srcs})
    get_filename_component(_name ${_src} NAME)
    set(_out ${_jvm_out}/src/${tag}/${_pkg_path}/${_name})
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -DIN=${_src} -DOUT=${_out} -DPACKAGE=${GAME_HOST_PACKAGE}
              -P ${_jvm_dir}/JavaPackage.cmake
      DEPENDS ${_src} ${_jvm_dir}/JavaPackage.cmake VERBATIM)
    list(APPEND _outs ${_out})
  endforeach()
  set(${out_var} ${_outs} PARENT_SCOPE)
endfunction()

set(CMAKE_JAVA_COMPILE_FLAGS -encoding UTF-8 -Xlint:all -Werror)
game_host_java(_host_java ${_jvm_dir}/java host)
add_jar(blockpuzzle_host SOURCES ${_host_java} OUTPUT_DIR ${_jvm_out})

# The stand-in for a phone's GL surface: an SDL window with a GL ES 2 context
# that the Java host opens and presents; libgame draws into it.
if(GAME_WITH_WINDOW)
  add_library(hostsurface SHARED ${_jvm_dir}/native/DesktopSurface.cpp)
  target_compile_options(hostsurface PRIVATE ${GAME_WARNINGS})
  target_include_directories(hostsurface PRIVATE ${CMAKE_SOURCE_DIR} ${JAVA_INCLUDE_PATH} ${JAVA_INCLUDE_PATH2})
  target_compile_definitions(hostsurface PRIVATE GAME_HOST_SURFACE_CLASS="${_pkg_path}/DesktopSurface")
  pkg_check_modules(HOSTSURFACE REQUIRED IMPORTED_TARGET sdl2 glesv2)
  target_link_libraries(hostsurface PRIVATE PkgConfig::HOSTSURFACE)
  set_target_properties(hostsurface PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(blockpuzzle_host hostsurface)
endif()

if(GAME_BUILD_TESTS)
  game_host_java(_selftest_java ${_jvm_dir}/selftest selftest)
  add_jar(blockpuzzle_host_selftest SOURCES ${_selftest_java} INCLUDE_JARS blockpuzzle_host
          OUTPUT_DIR ${_jvm_out})

  # The self-test's natives, resolved against libgame at load time (libgame
  # is loaded first), so they see the game's one copy of every singleton.
  add_library(game_selftest SHARED ${_jvm_dir}/selftest/SelfTestNatives.cpp)
  target_compile_options(game_selftest PRIVATE ${GAME_WARNINGS})
  target_include_directories(game_selftest PRIVATE
    $<TARGET_PROPERTY:game_objs,INCLUDE_DIRECTORIES>)
  target_compile_definitions(game_selftest PRIVATE
    $<TARGET_PROPERTY:engine,INTERFACE_COMPILE_DEFINITIONS>)
  target_link_libraries(game_selftest PRIVATE game)
  set_target_properties(game_selftest PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(blockpuzzle_host_selftest game game_selftest)

  get_target_property(_host_jar blockpuzzle_host JAR_FILE)
  get_target_property(_selftest_jar blockpuzzle_host_selftest JAR_FILE)
  set(_cp ${_host_jar}:${_selftest_jar})
  set(_libs -Djava.library.path=$<TARGET_FILE_DIR:game>)
  # -Xcheck:jni makes the VM verify every JNI call of the library; any
  # complaint it prints fails the test.
  set(_jni_complaints "WARNING|FATAL ERROR")

  add_test(NAME jvm_host_selftest
    COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni ${_libs} -cp ${_cp}
            ${GAME_HOST_PACKAGE}.HostSelfTest ${_jvm_out}/selftest-work)
  set_tests_properties(jvm_host_selftest PROPERTIES
    LABELS jvm TIMEOUT 120 FAIL_REGULAR_EXPRESSION "${_jni_complaints}")

  # The host application's scripted session, headless and in a window (a
  # display is needed: ./dev test runs under Xvfb; without one it skips).
  # Its working directory and $HOME are empty folders it checks afterwards.
  foreach(_mode headless window)
    set(_dir ${_jvm_out}/session-${_mode})
    file(MAKE_DIRECTORY ${_dir}/cwd ${_dir}/home)
    set(_window_arg)
    if(_mode STREQUAL "window")
      set(_window_arg --window)
    endif()
    add_test(NAME jvm_host_session_${_mode}
      COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni ${_libs} -cp ${_cp}
              ${GAME_HOST_PACKAGE}.HostSession ${_dir}/work ${CMAKE_SOURCE_DIR}/Resources
              $<TARGET_FILE:settings_read> ${_window_arg}
      WORKING_DIRECTORY ${_dir}/cwd)
    set_tests_properties(jvm_host_session_${_mode} PROPERTIES
      LABELS jvm TIMEOUT 240 ENVIRONMENT "HOME=${_dir}/home" SKIP_RETURN_CODE 77
      FAIL_REGULAR_EXPRESSION "${_jni_complaints}")
  endforeach()
  add_dependencies(blockpuzzle_host_selftest settings_read)

  add_test(NAME libgame_exports
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIB=$<TARGET_FILE:game> -P ${_jvm_dir}/CheckExports.cmake)
  set_tests_properties(libgame_exports PROPERTIES LABELS jvm)

  # The crash reporter beside the VM's own signals, and a native crash.
  add_test(NAME jvm_host_signals
    COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni ${_libs} -cp ${_cp}
            ${GAME_HOST_PACKAGE}.HostSignals ${_jvm_out}/signals-work ${CMAKE_SOURCE_DIR}/Resources)
  set_tests_properties(jvm_host_signals PROPERTIES
    LABELS jvm TIMEOUT 120 FAIL_REGULAR_EXPRESSION "${_jni_complaints}")
endif()
