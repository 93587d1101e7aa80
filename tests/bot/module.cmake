# The player bot plays on the bare desktop host.
target_link_libraries(${TEST_TARGET} PRIVATE player_bot desktop_host)
