# The JNI Java bridge. Built when GAME_WITH_JVM is on and a JDK's headers are
# found; otherwise the in-process registry stays the only bridge.
#
# Sets GAME_JNI_ENABLED for the modules included later (the game's JNI entry
# points in Classes/app/jni, the JVM host in host/jvm). Nothing links against
# libjvm: every JNI function is reached through the JavaVM / JNIEnv tables the
# VM hands over, so only the headers are needed.
set(GAME_JNI_ENABLED OFF)
if(GAME_WITH_JVM)
  # FindJNI knows only older JDK folders by name; without JAVA_HOME take the
  # JDK of the javac on the PATH, so headers, compiler and VM agree.
  if(NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
    find_package(Java QUIET COMPONENTS Development)
    if(Java_JAVAC_EXECUTABLE)
      get_filename_component(_javac_real ${Java_JAVAC_EXECUTABLE} REALPATH)
      get_filename_component(_jdk_bin ${_javac_real} DIRECTORY)
      get_filename_component(JAVA_HOME ${_jdk_bin} DIRECTORY)
    endif()
  endif()
  if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.24)
    find_package(JNI QUIET COMPONENTS JVM)
  else()
    find_package(JNI QUIET)
  endif()
  if(JAVA_INCLUDE_PATH AND JAVA_INCLUDE_PATH2)
    set(GAME_JNI_ENABLED ON)
  else()
    message(STATUS "JNI headers not found: the JNI Java bridge and the JVM host are not built")
  endif()
endif()

if(GAME_JNI_ENABLED)
  file(GLOB _jni_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  target_sources(engine PRIVATE ${_jni_srcs})
  target_include_directories(engine PUBLIC ${JAVA_INCLUDE_PATH} ${JAVA_INCLUDE_PATH2})
  target_compile_definitions(engine PUBLIC GAME_WITH_JNI=1)
endif()
