# libFuzzer programs, one per parser of outside data: fuzz_<name> runs the
# driver of the same name in tests/fuzz/FuzzTargets.h, which the CI fuzz
# tests (tests_fuzz) run too. Built only with -DGAME_BUILD_FUZZERS=ON and
# clang; the engine and the game are then compiled with coverage
# instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer.
# How to run them: tools/fuzz/README.md.
option(GAME_BUILD_FUZZERS "Build the libFuzzer programs (clang only)" OFF)
# The sanitizers beside libFuzzer. A long run may take "undefined" alone, two to
# three times faster, and replay what it found under the full set (README.md).
set(GAME_FUZZ_SANITIZERS "address,undefined" CACHE STRING "Sanitizers of the libFuzzer programs")

if(GAME_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "GAME_BUILD_FUZZERS needs clang: CC=clang CXX=clang++ cmake ...")
  endif()
  # Undefined behaviour stays recoverable so tools/fuzz/ubsan.supp can
  # silence the system RapidJSON's known report; run.sh makes the others fatal.
  set(GAME_FUZZ_FLAGS -fsanitize=fuzzer-no-link,${GAME_FUZZ_SANITIZERS} -fno-omit-frame-pointer)
  foreach(t engine game_objs)
    target_compile_options(${t} PUBLIC ${GAME_FUZZ_FLAGS})
    target_link_options(${t} PUBLIC -fsanitize=${GAME_FUZZ_SANITIZERS})
  endforeach()
  target_compile_options(ads_sim PRIVATE ${GAME_FUZZ_FLAGS})

  if(NOT TARGET PkgConfig::LIBZIP)
    pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
  endif()
  if(NOT TARGET PkgConfig::CPP_HTTPLIB)
    pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  endif()

  # The drivers, as the CI tests compile them (without the GoogleTest parts).
  file(GLOB _fuzz_drivers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*Targets.cpp)
  add_library(fuzz_drivers STATIC ${_fuzz_drivers})
  target_include_directories(fuzz_drivers PUBLIC ${CMAKE_SOURCE_DIR}/tests/fuzz ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(fuzz_drivers PRIVATE ${GAME_WARNINGS})
  target_compile_definitions(fuzz_drivers PRIVATE GAME_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(fuzz_drivers PUBLIC game_objs engine PkgConfig::LIBZIP PkgConfig::CPP_HTTPLIB)
  target_link_libraries(fuzz_drivers PUBLIC ads_sim desktop_host)

  # One program per entry of fuzz::targets(); names listed in targets.txt.
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/targets.txt _fuzz_names REGEX "^[A-Za-z0-9]+$")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/targets.txt)
  foreach(name ${_fuzz_names})
    add_executable(fuzz_${name} ${CMAKE_CURRENT_LIST_DIR}/fuzz_entry.cpp)
    target_compile_definitions(fuzz_${name} PRIVATE FUZZ_TARGET_NAME="${name}")
    target_compile_options(fuzz_${name} PRIVATE ${GAME_WARNINGS} -fsanitize=fuzzer,${GAME_FUZZ_SANITIZERS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,${GAME_FUZZ_SANITIZERS})
    target_link_libraries(fuzz_${name} PRIVATE fuzz_drivers)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endforeach()
endif()
