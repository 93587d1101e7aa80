file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(game_objs PRIVATE ${_srcs})

# The simulated ad network: a stand-in for the host's ad networks, used by the
# tests and the desktop host. Kept out of libgame. It resolves the AdBridgeJni
# callbacks against game_objs at the final link.
file(GLOB _sim_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sim/*.cpp)
if(_sim_srcs)
  add_library(ads_sim STATIC ${_sim_srcs})
  target_include_directories(ads_sim PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Classes)
  target_compile_options(ads_sim PRIVATE ${GAME_WARNINGS})
  target_link_libraries(ads_sim PUBLIC engine)
endif()
