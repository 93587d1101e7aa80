#pragma once
// Drivers and seeds defined outside FuzzTargets.cpp, one group per module;
// FuzzTargets.cpp lists them all in targets().

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Classes/ads: "ad.json" (AdTargets.cpp).
void adConfigDriver(const uint8_t* data, size_t size);
std::vector<std::string> adConfigSeeds();

} // namespace fuzz
