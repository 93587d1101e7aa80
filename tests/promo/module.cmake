# House-ad tests talk to the development server in-process and build their
# creative archives with libzip.
if(NOT TARGET PkgConfig::LIBZIP)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
endif()
target_link_libraries(${TEST_TARGET} PRIVATE devserver_core PkgConfig::LIBZIP)
