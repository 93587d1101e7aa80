file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(game_objs PRIVATE ${_srcs})

# The JNI entry points of libgame (JNI_OnLoad and the native methods of the
# host classes), built with the engine's JNI bridge.
if(GAME_JNI_ENABLED)
  file(GLOB _jni_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/jni/*.cpp)
  target_sources(game_objs PRIVATE ${_jni_srcs})
endif()
