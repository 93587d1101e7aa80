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

// engine/base/Plist, engine/scene, engine/render: plists, sprite sheets,
// particle descriptions, bitmap fonts, PNG pictures (ContentTargets.cpp).
void plistDriver(const uint8_t* data, size_t size);
std::vector<std::string> plistSeeds();
void spriteSheetDriver(const uint8_t* data, size_t size);
std::vector<std::string> spriteSheetSeeds();
void particleDriver(const uint8_t* data, size_t size);
std::vector<std::string> particleSeeds();
void bmfontDriver(const uint8_t* data, size_t size);
std::vector<std::string> bmfontSeeds();
void pngDriver(const uint8_t* data, size_t size);
std::vector<std::string> pngSeeds();

// engine/layout: ".csb" and ".ccbi" layout files (LayoutTargets.cpp).
void layoutCsbDriver(const uint8_t* data, size_t size);
std::vector<std::string> layoutCsbSeeds();
void layoutCcbiDriver(const uint8_t* data, size_t size);
std::vector<std::string> layoutCcbiSeeds();

// Classes/app and host/desktop: the switch file reply and the house-ad
// catalogue reply (AppTargets.cpp).
void switchFileDriver(const uint8_t* data, size_t size);
std::vector<std::string> switchFileSeeds();
void hostCatalogueDriver(const uint8_t* data, size_t size);
std::vector<std::string> hostCatalogueSeeds();

// Classes/replay: attempt files (ReplayTargets.cpp).
void attemptFileDriver(const uint8_t* data, size_t size);
std::vector<std::string> attemptFileSeeds();

} // namespace fuzz
