# Shell tests: the loading screen talks to a switch-file server on loopback,
# and the desktop host runs headless.
pkg_check_modules(APP_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(${TEST_TARGET} PRIVATE PkgConfig::APP_TEST_HTTPLIB desktop_host devserver_core)
