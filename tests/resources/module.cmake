# Resource audit and campaign format tests: they read Resources/ and the
# inventory tools/assets/manifest.json; plists are read with tinyxml2.
pkg_check_modules(RES_TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
target_link_libraries(${TEST_TARGET} PRIVATE PkgConfig::RES_TINYXML2)
# the sample house-ad creatives are zip archives
pkg_check_modules(RES_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(${TEST_TARGET} PRIVATE PkgConfig::RES_LIBZIP)
