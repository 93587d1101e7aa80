# The game as the desktop host runs it: host services, simulated ad networks
# and (with the window backend) the SDL window.
target_link_libraries(${BENCH_TARGET} PRIVATE desktop_host)
target_include_directories(${BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/Classes)
