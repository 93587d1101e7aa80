#pragma once
// Random numbers. The game uses two sources on purpose:
//  - one shared mt19937 for piece generation and draws that must follow the
//    standard distributions (seedable so tests are repeatable);
//  - the C library's rand() for effects, tile reactions and targets, which
//    game code calls directly (seed with seedC in tests).

#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    static std::mt19937& engine();
    static void seed(uint32_t s);
    // Uniform integer in [lo, hi], both inclusive, drawn with
    // std::uniform_int_distribution on the shared engine.
    static int uniformInt(int lo, int hi);
    // Uniform float in [lo, hi).
    static float uniformReal(float lo, float hi);
    // Seeds the C library's rand().
    static void seedC(unsigned s);
};

} // namespace eng
