# Replays run on the desktop host, with attempts the player bot plays.
target_link_libraries(${TEST_TARGET} PRIVATE player_bot desktop_host)
