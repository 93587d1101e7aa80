# The creative archive is built with libzip.
if(NOT TARGET PkgConfig::LIBZIP)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
endif()
target_link_libraries(${BENCH_TARGET} PRIVATE PkgConfig::LIBZIP)
