/*
 * Draws from one shared engine, seeded from std::random_device on first use until seed() replaces
 * that state.
 */
#include "engine/base/Random.h"

#include <cstdlib>

namespace eng {

std::mt19937& Random::engine() {
    static std::mt19937 e(std::random_device{}());
    return e;
}

void Random::seed(uint32_t s) { engine().seed(s); }

int Random::uniformInt(int lo, int hi) {
    if (hi < lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi);
    return d(engine());
}

float Random::uniformReal(float lo, float hi) {
    // Written as a negation so that NaN bounds also return lo without drawing.
    if (!(hi > lo)) return lo;
    std::uniform_real_distribution<float> d(lo, hi);
    return d(engine());
}

void Random::seedC(unsigned s) { std::srand(s); }

} // namespace eng
