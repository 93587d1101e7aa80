# House-ad presentation tests reuse the house-ad fixture: the development
# server in-process (reports) and creative archives built with libzip.
if(NOT TARGET PkgConfig::LIBZIP)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
endif()
target_link_libraries(${TEST_TARGET} PRIVATE devserver_core PkgConfig::LIBZIP)
