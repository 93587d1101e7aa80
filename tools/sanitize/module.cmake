# The sanitizer build: AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer over the engine, the game, the hosts, the tools
# and the tests. `./dev test --sanitize` configures it in build-sanitize/ and
# runs the suite with the options and suppressions of this folder
# (README.md here).
option(GAME_SANITIZE "Build everything with AddressSanitizer, LeakSanitizer and UBSan" OFF)

if(GAME_SANITIZE)
  if(GAME_BUILD_FUZZERS)
    message(FATAL_ERROR "GAME_SANITIZE and GAME_BUILD_FUZZERS are separate builds")
  endif()
  # The flags of the whole directory apply to every target in it, also to
  # those created before this file is read.
  set(_san "-fsanitize=address,undefined -fno-omit-frame-pointer")
  foreach(v CMAKE_C_FLAGS CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS)
    set(${v} "${${v}} ${_san}")
  endforeach()

  # Every program keeps the libraries it loads (keep_loaded.cpp says why).
  function(game_sanitize_keep_loaded)
    get_property(_targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${_targets})
      get_target_property(_type ${t} TYPE)
      if(_type STREQUAL "EXECUTABLE")
        target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/tools/sanitize/keep_loaded.cpp)
        target_link_options(${t} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
      endif()
    endforeach()
  endfunction()
  cmake_language(DEFER CALL game_sanitize_keep_loaded)

  # The JVM host test runs `java`, which is not instrumented, on the
  # instrumented libgame: the ASan runtime must be loaded first, and the
  # JVM's own signal handling and allocations must be left alone.
  # Deferred to the end of the configuration, when that test exists.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE GAME_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  function(game_sanitize_jvm_test)
    foreach(_t jvm_host_selftest jvm_host_session_headless jvm_host_session_window jvm_host_signals)
      if(TEST ${_t})
        set_property(TEST ${_t} APPEND PROPERTY ENVIRONMENT
          "LD_PRELOAD=${GAME_ASAN_RUNTIME}"
          "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1")
      endif()
    endforeach()
  endfunction()
  cmake_language(DEFER CALL game_sanitize_jvm_test)
endif()
