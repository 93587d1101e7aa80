file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(game_objs PRIVATE ${_srcs})

# The host classes' package (GAME_HOST_PACKAGE, dotted) as the JNI class
# path prefix, in a generated header so only its users rebuild on a change.
if(NOT GAME_HOST_PACKAGE MATCHES "^[A-Za-z_$][A-Za-z0-9_$]*(\\.[A-Za-z_$][A-Za-z0-9_$]*)*$")
  message(FATAL_ERROR "GAME_HOST_PACKAGE '${GAME_HOST_PACKAGE}' is not a Java package name")
endif()
string(REPLACE "." "/" GAME_HOST_PACKAGE_PATH "${GAME_HOST_PACKAGE}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/HostPackage.h.in ${CMAKE_BINARY_DIR}/generated/app/HostPackage.h @ONLY)
# On the engine, because every target that reads the game's headers (the
# game, its tests, the simulated ad networks, the hosts) links it.
target_include_directories(engine PUBLIC ${CMAKE_BINARY_DIR}/generated)

# The JNI entry points of libgame (JNI_OnLoad and the native methods of the
# host classes), built with the engine's JNI bridge.
if(GAME_JNI_ENABLED)
  file(GLOB _jni_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/jni/*.cpp)
  target_sources(game_objs PRIVATE ${_jni_srcs})
endif()
