# The fuzz drivers talk to a level server on 127.0.0.1 and build archives
# with libzip.
if(NOT TARGET PkgConfig::LIBZIP)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
endif()
if(NOT TARGET PkgConfig::CPP_HTTPLIB)
  pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
target_link_libraries(${TEST_TARGET} PRIVATE PkgConfig::LIBZIP PkgConfig::CPP_HTTPLIB)
# The ad configuration is driven against the simulated ad network.
target_link_libraries(${TEST_TARGET} PRIVATE ads_sim)
# The desktop host reads the house-ad catalogue reply.
target_link_libraries(${TEST_TARGET} PRIVATE desktop_host)
