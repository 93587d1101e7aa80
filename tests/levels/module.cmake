pkg_check_modules(LEVELS_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(${TEST_TARGET} PRIVATE PkgConfig::LEVELS_TEST_HTTPLIB)
