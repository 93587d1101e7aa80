#include "common/CGTool.h"

#include "engine/base/Clock.h"

#include <cstdlib>

namespace {
CGTool* g_tool = nullptr;
}

CGTool::CGTool() {
    srand(static_cast<unsigned>(eng::Clock::nowSeconds()));
}

CGTool* CGTool::getInstance() {
    if (!g_tool) g_tool = new CGTool();
    return g_tool;
}

void CGTool::release() {
    delete g_tool;
    g_tool = nullptr;
}

float CGTool::randFloat(float a, float b) {
    getInstance();
    if (!(a < b)) return a;
    return a + (b - a) * static_cast<float>(rand()) / 2147483647.0f;
}

int64_t CGTool::getCurTimeSec() {
    return eng::Clock::nowSeconds();
}

int CGTool::daysFromFirstLaunch() {
    // Integer arithmetic on the truncated 32-bit value, exactly as the ad
    // conditions have always counted days.
    const int32_t secs = static_cast<int32_t>(getCurTimeSec());
    return (secs / 60 + 1) / 1440 + 1;
}
