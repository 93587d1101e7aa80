# cmake -DNM=nm -DLIB=libgame.so -P CheckExports.cmake
# The shipped library's dynamic symbols: the entry points and host callbacks
# are there; nothing of the self-test is, and no native method is exported
# under a Java_<package>_... name (they are bound with RegisterNatives).
execute_process(COMMAND ${NM} -D --defined-only ${LIB} OUTPUT_VARIABLE _syms RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
foreach(_need JNI_OnLoad gameCreate gameSurfaceCreated gameSurfaceChanged gameSafeAreaChanged gameDrawFrame
              gameTouch gamePause gameResume gameBackPressed gameShutdown AdBridgeJni_nativeOnAdLoaded
              nativebackToc udidCallBack)
  if(NOT _syms MATCHES "[ \t]${_need}\n")
    message(FATAL_ERROR "${LIB} does not export ${_need}")
  endif()
endforeach()
string(REGEX MATCHALL "[^\n]*(Java_|NativeProbe|SelfTest|selftest)[^\n]*" _bad "${_syms}")
if(_bad)
  string(REPLACE ";" "\n" _bad "${_bad}")
  message(FATAL_ERROR "${LIB} exports what it should not:\n${_bad}")
endif()
message(STATUS "${LIB}: entry points and host callbacks only")
